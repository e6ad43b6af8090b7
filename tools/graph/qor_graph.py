#!/usr/bin/python3
"""Graphs that Qor hands to Python and forgets: the program starts this script and waits for
nothing.

    qor_graph.py maghisto N0 N1 ... N14

maghisto: the cumulative counts of the stars above the chosen altitude for the magnitude
limits -1, -0.5, 0, ... 6 (N_k stars of magnitude at most -1 + 0.5 k), drawn as a histogram
in a window of its own.
"""
import sys

LIMITS = [-1.0 + 0.5 * k for k in range(15)]


def fail(message):
    sys.stderr.write("Error: " + message + "\n")
    sys.exit(2)


def maghisto(arguments):
    if len(arguments) != len(LIMITS):
        fail("maghisto attend 15 nombres, %d reçus" % len(arguments))
    try:
        counts = [int(a) for a in arguments]
    except ValueError:
        fail("maghisto attend des nombres entiers")
    if any(c < 0 for c in counts):
        fail("maghisto attend des nombres positifs")
    import matplotlib.pyplot as plt

    figure, axes = plt.subplots(figsize=(8, 4.5))
    figure.canvas.manager.set_window_title("Qor - Histogramme des magnitudes")
    labels = [("%g" % m) for m in LIMITS]
    bars = axes.bar(labels, counts, color="#3060c0")
    axes.bar_label(bars, labels=[str(c) for c in counts], fontsize=8)
    axes.set_xlabel("Magnitude limite")
    axes.set_ylabel("Nombre d'étoiles (magnitude <= limite)")
    axes.set_title("Étoiles visibles par magnitude")
    figure.tight_layout()
    plt.show()


def main(argv):
    if len(argv) < 2:
        fail("mode manquant")
    if argv[1] == "maghisto":
        maghisto(argv[2:])
    else:
        fail("mode inconnu : " + argv[1])


if __name__ == "__main__":
    main(sys.argv)
