#!/usr/bin/env python3
"""Simulator of a remote observatory's controllers, for the tests of Qor's observatory link.

Controllers 1 and 2 and the observatory PC listen on TCP, the temperature server on UDP, all
on 127.0.0.1 with ports chosen by the system and printed as one JSON line on standard output.
Each controller checks the login token (the client code XOR the password, three decimal
digits per byte), describes itself with its capability handshake, and answers the poll with
the state of its devices; the mount moves with a time scale. Every frame received and sent
goes to the log file.

Faults, each "--fault CONTROLLER:KIND[:N]" (controller 1, 2 or 3):
  slow        every reply 1.5 s late
  cut         the connection closed right after the handshake
  split:N     every reply written in N pieces
  garbage     a text without terminator before the handshake
  wronglogin  every token refused
  duplicate   the handshake claims the roof too
  badcount    the handshake has one item too few
  silence     polls never answered
  refuse      the port takes no connection (refused at once)
  unreachable the port never completes a connection (its queue of connections is full)
Commands on standard input, one a line:
  close N            closes controller N's connection
  deaf N             controller N stops reading what it is sent (the bytes pile up on our side)
  fault N KIND       controller N takes the fault KIND from now on (e.g. at its next handshake)
  temp PLACE VALUE   the temperature server answers VALUE for "inside" or "outside"
  state N KEY=VALUE  sets a status pair of controller N
  foreign PORT       sends a temperature datagram to PORT from another socket
  obsprog STATE      sets the observation-program state the PC controller reports
  obsprog refuse     the PC controller refuses the next programs (state 3, error)
  obsprog accept     it takes them again
The PC controller reads the program line of "tarv_cmd_obs_prog_start" and "..._test" with its
own reader: a program it cannot read, or one that comes while another runs, is refused and
logged as "3!refused ..."; one it reads is logged as "3!program N" (N sequences). Its state
goes to 1 (running) on a start, 5 or 16 on a camera cooling or warming, and back to 0 on a
shut-down.
  ser reply TEXT     the service platform answers its next status, clear, stop or exposure request
                     with TEXT alone
  ser delay SECONDS  the service platform answers every request that late (in their order)
  ser drop NAME      the service platform leaves its next NAME request (e.g. tarv_cmd_allsky_stop)
                     unanswered and undone
  ser status WORDS   the all-sky status, fields joined by ";" (e.g. "ready;f.jpg;3;ok;0;1")
  ser image PATH     the JPEG the all-sky web servers serve
  ser gps WORD       the field of the GPS-date reply ("1" by default); "none": no reply
  http MODE          the all-sky web servers: ok, slow (3 s late), stall (never answer), broken
  say N TEXT         controller N writes TEXT as it stands (no terminator added)
  noise N COUNT      controller N writes COUNT characters "x" without a terminator
  udpsay TEXT        the temperature server sends TEXT as one datagram to whoever asked last
With --pc-feeds the PC controller, not controller 2, manages the IP video and the all-sky camera.
The PC controller runs a focusing ("tarv_cmd_camera_focus", "..._autofocus") or a sky calibration
("tarv_cmd_mount_sky_calibrate"): its focuser_state or skycalibr_state is 1 for 150 simulated
seconds, then 0, and the next poll reply follows the end notification "tarv_trigger;4;1;$" or
"tarv_trigger;3;1;$".

With --camera the PC controller reports its camera from a model instead of "camera_state=?":
"tarv_cmd_camera_connect" and "..._disconnect" connect it, "tarv_cmd_cooler_switch;1" starts the
cooler at its set point (-10 °C until one is sent), "tarv_cmd_cooler_setpoint;MODE;VALUE;REL;INSIDE"
sets the set point (VALUE, or INSIDE - VALUE when REL is 1; mode 1 warms up to the ambient 12 °C).
The camera's temperature moves 0.5 °C a simulated second towards the set point; the cooler's power
is 20 % plus 3 % a degree below the ambient, at most 100 %. "camera KEY=VALUE" sets the model
(e.g. "camera temperature=-19.5").

The service platform (port "ser") takes requests without a login, one connection per request:
it answers the all-sky status, clear, stop and exposure requests with its all-sky status, in the
order they came, and answers neither the time-lapse loop nor the sky-analysis requests (which
leave the all-sky status as it was). Two web servers serve the all-sky image: "http_ser" at
/tarv_as.jpg behind Basic authentication (--allsky-user, --allsky-password) and "http_box" at
/allsky/latest_pad.jpg.
"""
import argparse
import asyncio
import base64
import http.server
import json
import socket
import sys
import threading
import time


def token(code, password):
    if not password:
        return ""
    c = code.encode("cp1252")
    k = password.encode("cp1252")
    return "".join("%03d" % (c[i] ^ k[i % len(k)]) for i in range(len(c)))


SEQUENCE_TYPES = ("light", "dark", "bias", "flat", "focus")


def read_program(line):
    """The controller's reader of a program line: the number of sequences, or raises
    ValueError naming what is wrong."""
    if line.endswith(";$"):
        line = line[:-2]
    parts = line.split(";")
    if len(parts) < 7:
        raise ValueError("parts")
    shape = ((2, parts[0]), (6, parts[1]), (5, parts[2]), (1, parts[3]))
    for n, (count, part) in enumerate(shape, 1):
        if len(part.split(":")) != count:
            raise ValueError("part %d" % n)
    roof, fan = parts[0].split(":")
    if not (roof in ("#", "now", "progstart") or roof.startswith("@jd")) or fan not in ("#", "f"):
        raise ValueError("part 1")
    weather = parts[1].split(":")[0]
    if len(weather) != 5 or set(weather) - set("01"):
        raise ValueError("weather")
    if not (parts[4] == "#" or parts[4].startswith("@jd")):
        raise ValueError("start")
    if parts[5]:
        float(parts[5].replace(",", ".", 1))
    count = int(parts[6])
    if not 1 <= count <= 50 or len(parts) != 7 + count:
        raise ValueError("count")
    for i in range(count):
        fields = parts[7 + i].split(":")
        if len(fields) != 26:
            raise ValueError("sequence %d" % (i + 1))
        if fields[2] not in SEQUENCE_TYPES:
            raise ValueError("type %d" % (i + 1))
        for date in fields[:2]:
            if date == "#":
                continue
            if not date.startswith("@jd"):
                raise ValueError("date %d" % (i + 1))
            if date[3:]:
                float(date[3:])
    return count


class Log:
    def __init__(self, path):
        self.f = open(path, "a", encoding="utf-8") if path else None

    def write(self, who, direction, frame):
        if self.f:
            self.f.write("%s%s%s\n" % (who, direction, frame))
            self.f.flush()


CAPS_1 = ["manage_roof", "manage_router", "manage_internet", "manage_lights", "manage_webcams",
          "manage_fans", "manage_ctrlfan", "manage_thermostat", "manage_flatbox", "manage_power_pc",
          "manage_power_mount", "manage_power_camera", "manage_power_robofocus", "manage_power_allsky",
          "manage_power_cloudsensor", "manage_power_sqm", "manage_sound", "manage_wfcst", "manage_temphum",
          "manage_hwg", "manage_obs_shutdown", "manage_photcell", "manage_pc"]
CAPS_2 = ["manage_vcas", "manage_ipvideo", "manage_cw", "manage_cw_alert", "manage_photcell"]
CAPS_PC = ["manage_mount", "manage_camera", "manage_focuser", "manage_guiding", "manage_obsprog",
           "manage_cap", "manage_cw", "manage_cw_alert", "manage_ipvideo", "manage_vcas", "manage_photcell"]


class Controller:
    def __init__(self, number, sim):
        self.number = number
        self.sim = sim
        self.writer = None
        self.faults = {}
        self.states = {}
        if number == 1:
            self.states = {"router_state": "1", "roof_state": "101100", "pc_state": "1", "lights_state": "00",
                           "webcams_state": "11", "fans_state": "10", "ctrlfan_state": "0",
                           "thermostat_state": "1", "flatbox_state": "0", "power_pc_state": "1",
                           "power_mount_state": "1", "power_camera_state": "1", "power_robofocus_state": "0",
                           "power_allsky_state": "1", "power_cloudsensor_state": "1", "power_sqm_state": "0",
                           "sound_state": "0"}
        elif number == 2:
            self.states = {"ipvideo_state": "1"}
        # The PC controller's mount: connection, park (1 parked, 2 out), tracking (1 on, 2 off),
        # activity (1 slewing); the moves end after `travel` simulated seconds.
        self.mount = {"conn": "3", "park": "2", "track": "1", "activity": "0"}
        self.obsprog = "0"
        self.refuse_programs = False
        self.pending = []  # (due monotonic time, key, value)

    def handshake(self):
        caps = {1: CAPS_1, 2: CAPS_2, 3: CAPS_PC}[self.number]
        # Controllers 1 and 2 send 25 items, the PC 13: the ones they manage first, then
        # capabilities they do not manage (value 0).
        count = 13 if self.number == 3 else 25
        mine = [c for c in caps]
        if self.number == 1 and self.sim.cw_on_1:
            # The handshake holds 25 items: the cloud sensor takes the internet check's place.
            mine = [c for c in mine if c != "manage_internet"] + ["manage_cw"]
        if self.number == 2:
            mine = [c for c in mine if c not in ("manage_photcell", "manage_cw", "manage_cw_alert", "manage_vcas", "manage_ipvideo")] + ["manage_ipvideo"]
        if self.number == 3:
            mine = ["manage_mount", "manage_camera", "manage_focuser", "manage_guiding", "manage_obsprog", "manage_cap"]
        if self.sim.pc_feeds:
            # The PC serves the video and all-sky cameras instead of controller 2.
            if self.number == 2:
                mine = [c for c in mine if c != "manage_ipvideo"]
            elif self.number == 3:
                mine = mine + ["manage_ipvideo", "manage_vcas"]
        items = ["controller_id=%d" % self.number, "thread_id=%d" % (4000 + self.number)]
        items += ["%s=1" % c for c in mine]
        if "duplicate" in self.faults:
            items.append("manage_roof=1")
        filler = 0
        while len(items) < count:
            items.append("manage_spare%d=0" % filler)
            filler += 1
        items = items[:count]
        if "badcount" in self.faults:
            items = items[:-1]
        return "tarv_ret_ack;" + ";".join(items) + ";$"

    def later(self, seconds, target, key, value):
        self.pending.append((time.monotonic() + seconds / self.sim.scale, target, key, value))

    def later_frame(self, seconds, frame):
        """A frame sent ahead of the first poll reply after `seconds` simulated seconds."""
        if not hasattr(self, "outbox"):
            self.outbox = []
        self.outbox.append((time.monotonic() + seconds / self.sim.scale, frame))

    def due_frames(self):
        now = time.monotonic()
        due = [f for t, f in getattr(self, "outbox", []) if t <= now]
        self.outbox = [(t, f) for t, f in getattr(self, "outbox", []) if t > now]
        return "".join(due)

    async def raw(self, text):
        """Writes a text as it stands, without adding a terminator."""
        if not self.writer:
            return
        self.sim.log.write(self.number, ">", text[:80])
        self.writer.write(text.encode("cp1252", "replace"))
        await self.writer.drain()

    def settle(self):
        now = time.monotonic()
        for item in [p for p in self.pending if p[0] <= now]:
            self.pending.remove(item)
            _, target, key, value = item
            target[key] = value

    def act(self, name, fields):
        """The device model: each command changes the states the next poll reports."""
        if self.number == 3 and self.sim.camera and name.startswith(("tarv_cmd_camera_", "tarv_cmd_cooler_")):
            self.sim.camera.act(name, fields[1:])
        st, m = self.states, self.mount
        arg = fields[1:] + ["", "", ""]
        def put(key, pos, value):
            text = list(st.get(key, "00"))
            while len(text) <= pos:
                text.append("0")
            text[pos] = value
            st[key] = "".join(text)
        if name == "tarv_cmd_lights_switch":
            put("lights_state", 0 if arg[0] == "white" else 1, arg[1])
        elif name == "tarv_cmd_fans_switch":
            put("fans_state", int(arg[0] or 1) - 1, arg[1])
        elif name in ("tarv_cmd_ctrlfan_switch", "tarv_cmd_flatbox_switch", "tarv_cmd_sound_switch"):
            st[name[len("tarv_cmd_"):-len("_switch")] + "_state"] = arg[0]
        elif name.startswith("tarv_cmd_power_") and name.endswith("_switch"):
            st[name[len("tarv_cmd_"):-len("_switch")] + "_state"] = arg[0]
        elif name == "tarv_cmd_webcams_switch" and "webcams_dead" not in self.faults:
            put("webcams_state", int(arg[0] or 1) - 1, arg[1])
        elif name == "tarv_cmd_cw_switch":
            self.cw_ticks = getattr(self, "cw_ticks", 0) + 1
            st["cw_state"] = ("1/-20.5/1/2000/1/3000/1/5/10.5/1/s%d" % self.cw_ticks) if arg[0] == "1" else "?"
        elif name == "tarv_cmd_cooler_switch":
            m["cooler"] = arg[0]
        elif name == "tarv_cmd_roof_open":
            st["roof_state"] = "100001"
            self.later(20, st, "roof_state", "010100")
        elif name == "tarv_cmd_roof_close":
            st["roof_state"] = "010010"
            self.later(20, st, "roof_state", "101100")
        elif name == "tarv_cmd_roof_stop":
            st["roof_state"] = "000100"
        elif name == "tarv_cmd_mount_unpark":
            if m.get("stuck") != "1":
                self.later(3, m, "park", "2")
        elif name == "tarv_cmd_mount_park":
            m["track"] = "2"
            if m.get("block_park") != "1":
                self.later(10, m, "park", "1")
        elif name == "tarv_cmd_mount_track_on":
            self.later(1, m, "track", "1")
        elif name == "tarv_cmd_mount_track_off":
            m["track"] = "2"
        elif name == "tarv_cmd_mount_slew":
            m["activity"] = "1"
            self.later(15, m, "activity", "0")
        elif name == "tarv_cmd_mount_disconnect":
            m["conn"] = "2"
        elif name == "tarv_cmd_mount_connect":
            m["conn"] = "3"
        elif name in ("tarv_cmd_obs_prog_start", "tarv_cmd_obs_prog_test"):
            line = ";".join(fields[1:]) + ";$"
            if self.refuse_programs:
                self.sim.log.write(self.number, "!", "refused by the controller")
                self.obsprog = "3"
                return
            if self.obsprog != "0":
                self.sim.log.write(self.number, "!", "refused while state %s" % self.obsprog)
                return
            try:
                count = read_program(line)
            except ValueError as e:
                self.sim.log.write(self.number, "!", "refused %s" % e)
                self.obsprog = "3"
                return
            self.sim.log.write(self.number, "!", "program %d" % count)
            if name == "tarv_cmd_obs_prog_start":
                self.obsprog = "1"
        elif name == "tarv_cmd_obs_prog_shutdown":
            self.obsprog = "0"
        elif name in ("tarv_cmd_camera_focus", "tarv_cmd_camera_autofocus", "tarv_cmd_mount_sky_calibrate"):
            key, code = ("skycalibr_state", 3) if name == "tarv_cmd_mount_sky_calibrate" else ("focuser_state", 4)
            st[key] = "1"
            self.later(150, st, key, "0")
            self.later_frame(150, "tarv_trigger;%d;1;$" % code)
        elif name == "tarv_cmd_obs_prog_camera_temp":
            if self.obsprog != "0":
                self.sim.log.write(self.number, "!", "refused while state %s" % self.obsprog)
                return
            self.obsprog = "16" if arg[0] == "-1000" else "5"

    def poll_reply(self):
        self.settle()
        ahead = self.due_frames()
        pairs = ["controller_state_%d=1" % self.number]
        pairs += ["%s=%s" % kv for kv in self.states.items()]
        if self.number == 3:
            t = (time.monotonic() - self.sim.start) * self.sim.scale
            ra = (5.5 + t / 3600.0 * 1.0027) % 24
            m = self.mount
            pairs.append("mount_state=%s/%s/%s/%s/%.5f/20.25/180/45/2461023.5"
                         % (m["conn"], m["park"], m["track"], m["activity"], ra))
            if "camera_state" not in self.states:  # set by a test through "state 3 camera_state=..."
                pairs.append("camera_state=" + (self.sim.camera.state() if self.sim.camera else "?"))
            pairs.append("obsprog_state=%s/-3/" % self.obsprog + "/".join(["-1000"] * 13))
        return ahead + "tarv_ret_poll;" + ";".join(pairs) + ";$"

    async def send(self, frame):
        if not self.writer:
            return
        if "slow" in self.faults:
            await asyncio.sleep(1.5)
        self.sim.log.write(self.number, ">", frame)
        data = frame.encode("cp1252", "replace")
        pieces = int(self.faults.get("split", 1) or 1)
        if pieces > 1:
            step = max(1, len(data) // pieces)
            for i in range(0, len(data), step):
                self.writer.write(data[i:i + step])
                await self.writer.drain()
                await asyncio.sleep(0.02)
        else:
            self.writer.write(data)
            await self.writer.drain()

    async def serve(self, reader, writer):
        self.writer = writer
        buffer = ""
        logged_in = False
        try:
            while True:
                data = await reader.read(4096)
                if not data:
                    break
                buffer += data.decode("cp1252", "replace")
                while ";$" in buffer:
                    frame, buffer = buffer.split(";$", 1)
                    self.sim.log.write(self.number, "<", frame + ";$")
                    fields = frame.split(";")
                    name = fields[0].lower()
                    if name == "tarv_connect_auth":
                        given = fields[1] if len(fields) > 1 else ""
                        if "wronglogin" in self.faults or given != token(self.sim.code, self.sim.password):
                            await self.send("tarv_ret_auth_failure;$")
                            continue
                        logged_in = True
                        if "garbage" in self.faults:
                            self.sim.log.write(self.number, ">", "garbage")
                            writer.write(b"\x01\x02 garbage without end")
                            await writer.drain()
                        await self.send(self.handshake())
                        if "cut" in self.faults:
                            writer.close()
                            return
                    elif not logged_in:
                        continue
                    elif name == "tarv_cmd_poll":
                        if "silence" not in self.faults:
                            await self.send(self.poll_reply())
                    elif name == "tarv_cmd_temp_proc":
                        value = "45/10/50/20" if self.number == 3 else "42.5"
                        await self.send("tarv_ret_temp_proc;%d;%s;$" % (self.number, value))
                    elif name == "tarv_cmd_temphum_inside":
                        await self.send("tarv_ret_temphum_inside;x;14;62;6.8;$")
                    elif name.startswith("tarv_cmd_"):
                        self.act(name, fields)
                    elif name == "tarv_roof_auth":
                        self.sim.roof_tokens.append(fields[1] if len(fields) > 1 else "")
        except (ConnectionError, asyncio.CancelledError):
            pass
        finally:
            self.writer = None
            try:
                writer.close()
            except Exception:
                pass


class CameraModel:
    """The PC controller's imaging camera and its cooler (option --camera)."""

    AMBIENT = 12.0
    RATE = 0.5  # degrees Celsius a simulated second

    def __init__(self, sim):
        self.sim = sim
        self.connected = 0
        self.mode = 0  # 0 off, 1 cooling to the set point, 2 warming up
        self.setpoint = -10.0
        self.temperature = self.AMBIENT
        self.stamp = time.monotonic()
        self.filter = 0

    def settle(self):
        now = time.monotonic()
        step = (now - self.stamp) * self.sim.scale * self.RATE
        self.stamp = now
        target = self.AMBIENT if self.mode != 1 else self.setpoint
        if abs(target - self.temperature) <= step:
            self.temperature = target
        else:
            self.temperature += step if target > self.temperature else -step

    def act(self, name, arg):
        self.settle()
        if name == "tarv_cmd_camera_connect":
            self.connected = 1
        elif name == "tarv_cmd_camera_disconnect":
            self.connected = 0
            self.mode = 0
        elif name == "tarv_cmd_cooler_switch":
            self.mode = 1 if arg[0] == "1" else 0
        elif name == "tarv_cmd_cooler_setpoint":
            mode, value, relative, inside = (arg + ["0", "0", "0", "-1000"])[:4]
            if mode == "1":
                self.mode = 2
            elif mode == "0":
                self.setpoint = float(inside) - float(value) if relative == "1" else float(value)
                self.mode = 1

    def set(self, key, value):
        self.settle()
        setattr(self, key, type(getattr(self, key))(value))

    def state(self):
        self.settle()
        if not self.connected:
            return "0/-1/0/0/0/0/0/-1000/-1000/-1000/-1000/0/0/-1"
        power = 0.0
        if self.mode == 1:
            power = min(100.0, 20.0 + 3.0 * max(0.0, self.AMBIENT - self.temperature))
        cooled = 1 if self.mode == 1 else 0
        setpoint = "%g" % self.setpoint if self.mode == 1 else ("%g" % self.AMBIENT if self.mode == 2 else "-1000")
        off_setpoint = "%g" % self.setpoint
        return "1/0/0/0/2/%d/%d/%s/%.1f/%s/%.0f/0/0/%d" % (cooled, self.mode, setpoint, self.temperature, off_setpoint,
                                                         power if self.mode else -1000, self.filter)


class ServicePlatform:
    """The service platform's all-sky camera and sky analysis, as the console's protocol
    describes them: the status, cache-clearing, loop-stop and exposure requests are answered
    with the all-sky status ("tarv_ret_allsky_status;WORD;...;$"), the GPS-date request with its
    own reply; the time-lapse loop and the sky-analysis requests get no answer, and the sky
    analysis leaves the all-sky status as it was."""

    # The requests answered with a status.
    ANSWERED = ("tarv_cmd_allsky_status", "tarv_cmd_allsky_clear", "tarv_cmd_allsky_stop", "tarv_cmd_allsky_exposure")

    def __init__(self, sim):
        self.sim = sim
        self.status = ["idle"]
        self.next_reply = None
        self.dropped = []
        self.delay = 0.0
        self.image_id = 0
        self.requests = []
        self.gps = "1"

    def set_status(self, *fields):
        self.status = [str(f) for f in fields]

    def loop_running(self):
        # A "ready" status with loop 1 and single not 1.
        return self.status[0] == "ready" and len(self.status) == 6 and self.status[5] == "1" and self.status[4] != "1"

    def acquiring(self):
        # An exposure started or under way (a "ready" status with single 1), or a loop.
        return (self.status[0] in ("started", "busy") or self.loop_running()
                or (self.status[0] == "ready" and len(self.status) == 6 and self.status[4] == "1"))

    def act(self, name, fields):
        """The reply to a request (None for none)."""
        arg = fields[1:] + [""] * 8
        if name in self.dropped:
            self.dropped.remove(name)
            return None
        if name in self.ANSWERED and self.next_reply is not None:
            reply, self.next_reply = self.next_reply, None
            return reply
        if name == "tarv_cmd_allsky_status":
            pass
        elif name == "tarv_cmd_allsky_clear":
            # Error 3: an image acquisition is under way.
            if self.acquiring():
                return "tarv_ret_allsky_status;error;3;$"
            self.set_status("cleared")
        elif name == "tarv_cmd_allsky_stop":
            # Error 2: no acquisition loop is running.
            if not self.loop_running():
                return "tarv_ret_allsky_status;error;2;$"
            self.set_status("stopped")
        elif name == "tarv_cmd_allsky_exposure":
            if self.acquiring():
                return "tarv_ret_allsky_status;busy;$"
            try:
                seconds = float(arg[0])
            except ValueError:
                return "tarv_ret_allsky_status;error;1;$"
            self.set_status("started")
            self.image_id += 1
            done = ("ready", arg[2] + "." + arg[3], self.image_id, "image ready", 0, 1 if arg[4] == "1" else 0)
            loop = asyncio.get_running_loop()
            loop.call_later(seconds / self.sim.scale, lambda: self.set_status(*done))
            return "tarv_ret_allsky_status;started;$"
        elif name == "tarv_cmd_allsky_loop":
            # No answer; a loop of JPEG images runs from now on.
            if not self.acquiring():
                self.image_id += 1
                self.set_status("ready", arg[3] + "." + arg[6], self.image_id, "loop", 0, 1)
            return None
        elif name == "tarv_cmd_set_date_from_gps":
            return None if self.gps == "none" else "tarv_ret_set_date_from_gps;" + self.gps + ";$"
        else:
            # The sky analysis and anything else: kept in the log, no answer.
            return None
        return "tarv_ret_allsky_status;" + ";".join(self.status) + ";$"

    async def serve(self, reader, writer):
        buffer = ""
        try:
            while True:
                data = await reader.read(4096)
                if not data:
                    break
                buffer += data.decode("cp1252", "replace")
                while ";$" in buffer:
                    frame, buffer = buffer.split(";$", 1)
                    self.sim.log.write("S", "<", frame + ";$")
                    self.requests.append(frame + ";$")
                    fields = frame.split(";")
                    reply = self.act(fields[0].lower(), fields)
                    if reply is None:
                        continue
                    if self.delay:
                        await asyncio.sleep(self.delay)
                    self.sim.log.write("S", ">", reply)
                    writer.write(reply.encode("cp1252", "replace"))
                    await writer.drain()
        except (ConnectionError, asyncio.CancelledError):
            pass
        finally:
            try:
                writer.close()
            except Exception:
                pass


class AllSkyWeb(http.server.BaseHTTPRequestHandler):
    """The all-sky image over HTTP; the server's owner sets path, credentials and the sim."""

    def log_message(self, *args):
        pass

    def do_GET(self):
        server = self.server
        sim = server.sim
        sim.log.write("H", "<", "%s %s" % (server.name, self.path))
        if self.path.split("?")[0] != server.path:
            self.send_error(404)
            return
        if server.credentials:
            expected = "Basic " + base64.b64encode(server.credentials.encode("utf-8")).decode("ascii")
            if self.headers.get("Authorization") != expected:
                self.send_response(401)
                self.send_header("WWW-Authenticate", 'Basic realm="allsky"')
                self.send_header("Content-Length", "0")
                self.end_headers()
                return
        mode = sim.http_mode
        if mode == "stall":
            time.sleep(30)
            return
        if mode == "slow":
            time.sleep(3)
        try:
            with open(sim.image, "rb") as f:
                body = f.read()
        except OSError:
            self.send_error(404)
            return
        if mode == "broken":
            body = body[: len(body) // 3]
        self.send_response(200)
        self.send_header("Content-Type", "image/jpeg")
        self.send_header("Content-Length", str(len(body)))
        self.end_headers()
        self.wfile.write(body)


def start_web(sim, name, path, credentials):
    server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), AllSkyWeb)
    server.daemon_threads = True
    server.sim, server.name, server.path, server.credentials = sim, name, path, credentials
    threading.Thread(target=server.serve_forever, daemon=True).start()
    return server.server_address[1]


class TempServer(asyncio.DatagramProtocol):
    def __init__(self, sim):
        self.sim = sim

    def connection_made(self, transport):
        self.transport = transport

    def datagram_received(self, data, addr):
        self.last = addr
        text = data.decode("cp1252", "replace")
        self.sim.log.write("U", "<", text)
        for place, value in self.sim.temperatures.items():
            if text.startswith("tarv_cmd_ard_temp;%s;" % place):
                reply = "tarv_ret_ard_temp;%s;%s;$" % (place, value)
                self.sim.log.write("U", ">", reply)
                self.transport.sendto(reply.encode("cp1252"), addr)


class Sim:
    def __init__(self, args):
        self.password = args.password
        self.code = args.code
        self.scale = args.time_scale
        self.log = Log(args.log)
        self.start = time.monotonic()
        self.roof_tokens = []
        self.temperatures = {"inside": "13.7", "outside": "-2.4"}
        self.held = []  # sockets of the "refuse" and "unreachable" ports, kept open
        self.cw_on_1 = args.cw_on_1
        self.pc_feeds = args.pc_feeds
        self.controllers = {n: Controller(n, self) for n in (1, 2, 3)}
        self.service = ServicePlatform(self)
        self.camera = CameraModel(self) if args.camera else None
        self.image = args.allsky_image
        self.http_mode = "ok"
        self.allsky_credentials = "%s:%s" % (args.allsky_user, args.allsky_password)
        for f in args.fault:
            parts = f.split(":")
            self.controllers[int(parts[0])].faults[parts[1]] = parts[2] if len(parts) > 2 else True

    async def commands(self):
        loop = asyncio.get_running_loop()
        reader = asyncio.StreamReader()
        await loop.connect_read_pipe(lambda: asyncio.StreamReaderProtocol(reader), sys.stdin)
        while True:
            line = await reader.readline()
            if not line:
                return
            words = line.decode().split()
            if not words:
                continue
            if words[0] == "close":
                c = self.controllers[int(words[1])]
                if c.writer:
                    c.writer.close()
            elif words[0] == "deaf":
                c = self.controllers[int(words[1])]
                if c.writer:
                    c.writer.transport.pause_reading()
            elif words[0] == "fault":
                self.controllers[int(words[1])].faults[words[2]] = True
            elif words[0] == "temp":
                self.temperatures[words[1]] = words[2]
            elif words[0] == "unset":
                self.controllers[int(words[1])].states.pop(words[2], None)
            elif words[0] == "mount":
                key, value = words[1].split("=", 1)
                self.controllers[3].mount[key] = value
            elif words[0] == "state":
                key, value = words[2].split("=", 1)
                self.controllers[int(words[1])].states[key] = value
            elif words[0] == "obsprog":
                pc = self.controllers[3]
                if words[1] == "refuse":
                    pc.refuse_programs = True
                elif words[1] == "accept":
                    pc.refuse_programs = False
                else:
                    pc.obsprog = words[1]
            elif words[0] == "ser":
                rest = line.decode().rstrip("\n").split(" ", 2)[2] if len(words) > 2 else ""
                if words[1] == "reply":
                    self.service.next_reply = rest
                elif words[1] == "drop":
                    self.service.dropped.append(rest)
                elif words[1] == "delay":
                    self.service.delay = float(rest)
                elif words[1] == "status":
                    self.service.set_status(*rest.split(";"))
                elif words[1] == "image":
                    self.image = rest
                elif words[1] == "gps":
                    self.service.gps = rest
            elif words[0] == "camera" and self.camera:
                key, value = words[1].split("=", 1)
                self.camera.set(key, value)
            elif words[0] == "http":
                self.http_mode = words[1]
            elif words[0] == "say":
                await self.controllers[int(words[1])].raw(line.decode().rstrip("\n").split(" ", 2)[2])
            elif words[0] == "noise":
                await self.controllers[int(words[1])].raw("x" * int(words[2]))
            elif words[0] == "udpsay":
                text = line.decode().rstrip("\n").split(" ", 1)[1]
                if getattr(self.temp_server, "last", None):
                    self.log.write("U", ">", text[:80])
                    self.temp_server.transport.sendto(text.encode("cp1252", "replace"), self.temp_server.last)
            elif words[0] == "foreign":
                transport, _ = await loop.create_datagram_endpoint(asyncio.DatagramProtocol,
                                                                   local_addr=("127.0.0.1", 0))
                transport.sendto(b"tarv_ret_ard_temp;inside;99.9;$", ("127.0.0.1", int(words[1])))
                transport.close()
            print("ok", flush=True)

    def hold_port(self, unreachable):
        """A port of 127.0.0.1 with no controller behind it: bound but not listening (a
        connection is refused), or listening with its queue of connections filled by our own
        connections (a new connection is never completed)."""
        s = socket.socket()
        s.bind(("127.0.0.1", 0))
        self.held.append(s)
        port = s.getsockname()[1]
        if unreachable:
            s.listen(0)
            for _ in range(4):
                c = socket.socket()
                c.setblocking(False)
                c.connect_ex(("127.0.0.1", port))
                self.held.append(c)
            time.sleep(0.2)  # the first of them fills the queue
        return port

    async def main(self):
        ports = {}
        servers = []
        for n, key in ((1, "c1"), (2, "c2"), (3, "pc")):
            faults = self.controllers[n].faults
            if "refuse" in faults or "unreachable" in faults:
                ports[key] = self.hold_port("unreachable" in faults)
                continue
            server = await asyncio.start_server(self.controllers[n].serve, "127.0.0.1", 0)
            servers.append(server)
            ports[key] = server.sockets[0].getsockname()[1]
        loop = asyncio.get_running_loop()
        self.temp_server = TempServer(self)
        transport, _ = await loop.create_datagram_endpoint(lambda: self.temp_server, local_addr=("127.0.0.1", 0))
        ports["udp"] = transport.get_extra_info("sockname")[1]
        server = await asyncio.start_server(self.service.serve, "127.0.0.1", 0)
        servers.append(server)
        ports["ser"] = server.sockets[0].getsockname()[1]
        ports["http_ser"] = start_web(self, "ser", "/tarv_as.jpg", self.allsky_credentials)
        ports["http_box"] = start_web(self, "box", "/allsky/latest_pad.jpg", "")
        print(json.dumps(ports), flush=True)
        await self.commands()


def main():
    p = argparse.ArgumentParser()
    p.add_argument("--password", default="secret")
    p.add_argument("--code", default="00000001", help="client code the login token is made of")
    p.add_argument("--log", default="")
    p.add_argument("--time-scale", type=float, default=1.0)
    p.add_argument("--fault", action="append", default=[])
    p.add_argument("--cw-on-1", action="store_true", help="controller 1 also manages the cloud sensor")
    p.add_argument("--camera", action="store_true", help="the PC controller's camera and cooler from a model")
    p.add_argument("--pc-feeds", action="store_true", help="the PC manages the IP video and the all-sky camera")
    p.add_argument("--allsky-user", default="tarv")
    p.add_argument("--allsky-password", default="melk_vorbin")
    p.add_argument("--allsky-image", default="", help="JPEG served by the all-sky web servers")
    args = p.parse_args()
    try:
        asyncio.run(Sim(args).main())
    except KeyboardInterrupt:
        pass


if __name__ == "__main__":
    main()
