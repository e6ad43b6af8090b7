#!/usr/bin/env python3
# Writes mpcorb-slice.txt: lines in the MPC export layout of MPCORB.DAT (a header, seeded
# lines of numbered and provisional asteroids, then hand-made corners of the layout and lines
# the reader refuses). mpcorb-slice.records holds what the reader made of it, record for record;
# any change to the reader's results shows there.
import os
import random
random.seed(62)
B62 = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz"
def tail(readable, last="20241101", flags="0000"):
    return "  0 E2024-V47  7686 125 1801-2024 0.80 M-v 30l MPCLINUX   %s %-28s%s" % (flags, readable, last)
def line(packed, H, G, epoch, M, w, node, inc, e, n, a, readable="", full=True):
    s = "%-7s %5s %5s %5s %9s  %9s  %9s  %9s  %9s %11s %11s" % (packed, H, G, epoch, M, w, node, inc, e, n, a)
    return s + tail(readable) if full else s
def f(v, w, d): return "%*.*f" % (w, d, v)
def rnd_elems():
    a = random.choice([random.uniform(0.6, 1.5), random.uniform(1.8, 3.6), random.uniform(5, 5.4), random.uniform(30, 60)])
    e = random.choice([random.uniform(0, 0.35), random.uniform(0, 0.99)])
    M = random.uniform(0, 360)
    n = 0.9856076686 / a ** 1.5
    return dict(M=f(M, 9, 5), w=f(random.uniform(0, 360), 9, 5), node=f(random.uniform(0, 360), 9, 5),
                inc=f(random.choice([random.uniform(0, 30), random.uniform(0, 170)]), 9, 5), e=f(e, 9, 7),
                n=f(n, 11, 8), a=f(a, 11, 7))
def epoch(): return random.choice(["K2555", "K249B", "K23A8", "J981I", "K24AM", "I9811"])
def hg():
    H = f(random.uniform(3, 22), 5, 2)
    G = random.choice(["0.15", "0.15", "0.25", "0.09", "-0.05"])
    return H, G
out = []
out.append("MINOR PLANET CENTER ORBIT DATABASE (MPCORB)")
out.append("")
out.append("Des'n     H     G   Epoch     M        Peri.      Node       Incl.       e            n           a        Reference #Obs #Opp    Arc    rms  Perts   Computer")
out.append("----------------------------------------------------------------------------------------------------------------------------------------------------------------")
names = ["Ceres", "Pallas", "Juno", "Vesta", "Astraea", "Hebe", "Iris", "Flora", "Metis", "Hygiea", "Eros", "Émilie",
         "Müller", "Ångström", "Čapek", "Núñez", "Göttingen", "François", "Zoë"]
for i in range(90):
    kind = random.random()
    el = rnd_elems(); H, G = hg()
    if kind < 0.45:
        num = random.choice([random.randint(1, 99999), random.randint(100000, 619999), random.randint(620000, 15396335)])
        if num < 100000: packed = "%05d" % num
        elif num < 620000: packed = B62[num // 10000] + "%04d" % (num % 10000)
        else:
            v = num - 620000; d = ""
            for _ in range(4): d = B62[v % 62] + d; v //= 62
            packed = "~" + d
        readable = "(%d) %s" % (num, random.choice(names) if random.random() < 0.5 else "%d %s%s%d" % (random.randint(1990, 2024), random.choice("ABCDEFGHJK"), random.choice("ABCDEFGHJKLMNOP"), random.randint(1, 300)))
        if random.random() < 0.1: readable = "(%d)" % num
        out.append(line(packed, H, G, epoch(), el["M"], el["w"], el["node"], el["inc"], el["e"], el["n"], el["a"], readable))
    else:
        y = random.randint(1990, 2024); half = random.choice("ABCDEFGHJKLMNOPQRSTUVWXY"); second = random.choice("ABCDEFGHJKLMNOPQRSTUVWXYZ")
        cyc = random.randint(0, 619)
        packed = "IJK"[y // 100 - 18] + "%02d" % (y % 100) + half + B62[cyc // 10] + str(cyc % 10) + second
        readable = "%d %s%s%s" % (y, half, second, cyc if cyc else "")
        if random.random() < 0.15: readable = ""
        out.append(line(packed, H, G, epoch(), el["M"], el["w"], el["node"], el["inc"], el["e"], el["n"], el["a"], readable))
# Hand-made cases of the layout's corners.
c = "00001    3.34  0.15 K2555 188.70269   73.27343   80.25221   10.58780  0.0794013  0.21424651   2.7660512"
out.append(c + tail("(1) Ceres"))
out.append(c)                                   # no readable part: the number is the name
out.append(c + tail("(1) Ceres") + "\r")        # CRLF
out.append(c + tail("(1) Ceres") + "     ")     # trailing blanks
out.append(c.replace("  3.34", "      ") + tail("(1) Ceres"))          # no H
out.append(c.replace("3.34  0.15", "3.34      ") + tail("(1) Ceres"))   # no G
out.append(c.replace("  3.34", " -1.50") + tail("(1) Ceres"))          # negative H
out.append(c.replace("188.70269", "180.00000") + tail("(1) Ceres"))    # M at the tie
out.append(c.replace("188.70269", "  0.00000") + tail("(1) Ceres"))
out.append(c.replace("188.70269", "360.00000") + tail("(1) Ceres"))
out.append(c.replace("188.70269", "  188.703") + tail("(1) Ceres"))    # another writing
out.append(c.replace("188.70269", "1.887E+02") + tail("(1) Ceres"))    # an exponent
out.append(c.replace("188.70269", " +188.703") + tail("(1) Ceres"))    # a plus sign
out.append(c.replace(" 0.0794013", " 0.0000000") + tail("(1) Ceres"))
out.append(c.replace(" 0.0794013", " .07940130") + tail("(1) Ceres"))
out.append(c.replace(" 10.58780", "  0.00001") + tail("(1) Ceres"))
out.append(c.replace("  2.7660512", "100.0000000") + tail("(1) Ceres"))
out.append(c.replace("  73.27343", " \t73.27343") + tail("(1) Ceres"))  # a tab between fields
out.append(c + tail("(1)    Ceres   "))
out.append(c + tail("Cerès"))                   # no number in brackets
out.append(c + tail("(1) Ceres", last=""))
def corner(packed, readable=None, M="123.45678"):
    s = line(packed, "17.20", "0.15", "K2555", M, " 12.34567", "234.56789", "  5.43210", "0.1234567", " 0.25000000", "  2.5000000", readable or "", full=readable is not None)
    out.append(s)
corner("K07Tf8A", "2007 TA418")
corner("K07Tf8A")
corner("PLS2040", "")
corner("T1S3138", "", M="300.00000")
corner("T3S2154")
corner("~AZaz", "(1217409) 2015 XX1")
corner("z9999", "(619999) 2012 AB3")
corner("J95X00A", "1995 XA")
out.append("")
out.append("   ")
# Lines the reader refuses.
out.append(c.replace("K2555", "K25D5") + tail("month 13"))
out.append(c.replace(" 0.0794013", " 1.0000000") + tail("e = 1"))
out.append(" " + c + tail("(1) Ceres"))
out.append(c[:102])
out.append(c.replace("188.70269", "188.7O269") + tail("(1) Ceres"))
out.append(c.replace("  2.7660512", " -2.7660512") + tail("(1) Ceres"))
out.append("0001x" + c[5:] + tail("(1) Ceres"))
out.append("X07Tf8A" + c[7:])
out.append(c.replace("  73.27343", " 73.27343 ") + tail("(1) Ceres"))
out.append(c.replace("  10.58780", " 190.58780") + tail("(1) Ceres"))
out.append("just some words")
out.append(c + tail("(1) Ceres") + " " * 5000)
out.append(c + tail("(2) Last line, no end"))
text = "\n".join(out)  # no line end after the last line
open(os.path.join(os.path.dirname(os.path.abspath(__file__)), "mpcorb-slice.txt"), "w", encoding="utf-8", newline="").write(text)
print(len(out), len(text))
