#!/usr/bin/env python3
"""A desktop session manager for one client, speaking X11R6 session management (XSMP) over
ICE through libSM and libICE, the libraries of every X desktop's session manager.

It listens, prints its network address (the SESSION_MANAGER value) on the first line of its
standard output, and accepts one client. When a line "logout" arrives on its standard input
it asks the client to save as a desktop does at log-out (SaveYourself: global and local, a
shutdown, any interaction allowed, not fast), grants the interaction the client asks for,
and sends Die once the client says it is done. Every step the client takes is printed, one a
line: registered, interact-request, interact-done, save-done <1|0>, closed.

Ends when the client's connection closes, or after --timeout seconds.
"""
import argparse
import ctypes
import os
import select
import sys
import time
from ctypes import (CFUNCTYPE, POINTER, Structure, byref, c_char_p, c_int, c_ulong,
                    c_void_p, create_string_buffer)

ICE = ctypes.CDLL("libICE.so.6")
SM = ctypes.CDLL("libSM.so.6")

SmPointer = c_void_p
Conn = c_void_p

RegisterClientProc = CFUNCTYPE(c_int, Conn, SmPointer, c_char_p)
InteractRequestProc = CFUNCTYPE(None, Conn, SmPointer, c_int)
InteractDoneProc = CFUNCTYPE(None, Conn, SmPointer, c_int)
SaveYourselfRequestProc = CFUNCTYPE(None, Conn, SmPointer, c_int, c_int, c_int, c_int, c_int)
Phase2RequestProc = CFUNCTYPE(None, Conn, SmPointer)
SaveYourselfDoneProc = CFUNCTYPE(None, Conn, SmPointer, c_int)
CloseConnectionProc = CFUNCTYPE(None, Conn, SmPointer, c_int, c_void_p)
SetPropertiesProc = CFUNCTYPE(None, Conn, SmPointer, c_int, c_void_p)
DeletePropertiesProc = CFUNCTYPE(None, Conn, SmPointer, c_int, c_void_p)
GetPropertiesProc = CFUNCTYPE(None, Conn, SmPointer)


class SmsCallbacks(Structure):
    # Each callback is followed by its manager data, as SMlib.h lays the structure out.
    _fields_ = [
        ("register_client", RegisterClientProc), ("register_client_data", SmPointer),
        ("interact_request", InteractRequestProc), ("interact_request_data", SmPointer),
        ("interact_done", InteractDoneProc), ("interact_done_data", SmPointer),
        ("save_yourself_request", SaveYourselfRequestProc), ("save_yourself_request_data", SmPointer),
        ("save_yourself_phase2_request", Phase2RequestProc), ("save_yourself_phase2_data", SmPointer),
        ("save_yourself_done", SaveYourselfDoneProc), ("save_yourself_done_data", SmPointer),
        ("close_connection", CloseConnectionProc), ("close_connection_data", SmPointer),
        ("set_properties", SetPropertiesProc), ("set_properties_data", SmPointer),
        ("delete_properties", DeletePropertiesProc), ("delete_properties_data", SmPointer),
        ("get_properties", GetPropertiesProc), ("get_properties_data", SmPointer),
    ]


NewClientProc = CFUNCTYPE(c_int, Conn, SmPointer, POINTER(c_ulong), POINTER(SmsCallbacks), POINTER(c_char_p))
HostBasedAuthProc = CFUNCTYPE(c_int, c_char_p)
IOErrorHandler = CFUNCTYPE(None, c_void_p)

SM.SmsGenerateClientID.restype = c_void_p
SM.SmsGenerateClientID.argtypes = [Conn]
SM.SmsRegisterClientReply.argtypes = [Conn, c_void_p]
SM.SmsSaveYourself.argtypes = [Conn, c_int, c_int, c_int, c_int]
SM.SmsInteract.argtypes = [Conn]
SM.SmsDie.argtypes = [Conn]
SM.SmsGetIceConnection.restype = c_void_p
SM.SmsGetIceConnection.argtypes = [Conn]
SM.SmsInitialize.argtypes = [c_char_p, c_char_p, NewClientProc, SmPointer, HostBasedAuthProc, c_int, c_char_p]
ICE.IceListenForConnections.argtypes = [POINTER(c_int), POINTER(POINTER(c_void_p)), c_int, c_char_p]
ICE.IceComposeNetworkIdList.restype = c_char_p
ICE.IceComposeNetworkIdList.argtypes = [c_int, POINTER(c_void_p)]
ICE.IceGetListenConnectionNumber.argtypes = [c_void_p]
ICE.IceSetHostBasedAuthProc.argtypes = [c_void_p, HostBasedAuthProc]
ICE.IceAcceptConnection.restype = c_void_p
ICE.IceAcceptConnection.argtypes = [c_void_p, POINTER(c_int)]
ICE.IceConnectionStatus.argtypes = [c_void_p]
ICE.IceProcessMessages.argtypes = [c_void_p, c_void_p, c_void_p]
ICE.IceConnectionNumber.argtypes = [c_void_p]
ICE.IceSetIOErrorHandler.argtypes = [IOErrorHandler]
ICE.IceSetIOErrorHandler.restype = c_void_p

SM_SAVE_BOTH, SM_INTERACT_STYLE_ANY = 2, 2
ICE_CONNECT_PENDING = 0
ICE_PROCESS_MESSAGES_SUCCESS = 0

state = {"client": None, "closed": False}


def say(line):
    sys.stdout.write(line + "\n")
    sys.stdout.flush()


@RegisterClientProc
def register_client(conn, data, previous_id):
    SM.SmsRegisterClientReply(conn, SM.SmsGenerateClientID(conn))
    state["client"] = conn
    say("registered")
    return 1


@InteractRequestProc
def interact_request(conn, data, dialog_type):
    say("interact-request")
    SM.SmsInteract(conn)


@InteractDoneProc
def interact_done(conn, data, cancel_shutdown):
    say("interact-done")


@SaveYourselfRequestProc
def save_yourself_request(conn, data, save_type, shutdown, interact_style, fast, global_):
    pass


@Phase2RequestProc
def phase2_request(conn, data):
    SM.SmsSaveYourselfPhase2(c_void_p(conn))


@SaveYourselfDoneProc
def save_yourself_done(conn, data, success):
    say("save-done %d" % (1 if success else 0))
    SM.SmsDie(conn)


@CloseConnectionProc
def close_connection(conn, data, count, reasons):
    state["closed"] = True


@SetPropertiesProc
def set_properties(conn, data, count, props):
    pass


@DeletePropertiesProc
def delete_properties(conn, data, count, names):
    pass


@GetPropertiesProc
def get_properties(conn, data):
    SM.SmsReturnProperties(c_void_p(conn), 0, None)


@NewClientProc
def new_client(conn, data, mask, callbacks, failure):
    cb = callbacks.contents
    cb.register_client = register_client
    cb.interact_request = interact_request
    cb.interact_done = interact_done
    cb.save_yourself_request = save_yourself_request
    cb.save_yourself_phase2_request = phase2_request
    cb.save_yourself_done = save_yourself_done
    cb.close_connection = close_connection
    cb.set_properties = set_properties
    cb.delete_properties = delete_properties
    cb.get_properties = get_properties
    mask[0] = 0x3FF  # every callback above
    return 1


@HostBasedAuthProc
def accept_local(host):
    return 1


@IOErrorHandler
def on_io_error(ice_conn):
    # The default handler would end this process; a closed client is an ordinary end here.
    state["closed"] = True


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--timeout", type=float, default=60.0)
    args = parser.parse_args()
    error = create_string_buffer(256)
    ICE.IceSetIOErrorHandler(on_io_error)
    if not SM.SmsInitialize(b"qor-test", b"1.0", new_client, None, accept_local, 256, error):
        sys.exit("SmsInitialize: " + error.value.decode())
    count = c_int()
    listeners = POINTER(c_void_p)()
    if not ICE.IceListenForConnections(byref(count), byref(listeners), 256, error):
        sys.exit("IceListenForConnections: " + error.value.decode())
    for i in range(count.value):
        ICE.IceSetHostBasedAuthProc(listeners[i], accept_local)
    say(ICE.IceComposeNetworkIdList(count, listeners).decode())
    listen_fds = {ICE.IceGetListenConnectionNumber(listeners[i]): listeners[i] for i in range(count.value)}
    ice_conns = {}
    deadline = time.monotonic() + args.timeout
    stdin_open = True
    while not state["closed"] and time.monotonic() < deadline:
        watched = list(listen_fds) + list(ice_conns) + ([sys.stdin.fileno()] if stdin_open else [])
        ready, _, _ = select.select(watched, [], [], 0.2)
        for fd in ready:
            if fd in listen_fds:
                status = c_int()
                ice = ICE.IceAcceptConnection(listen_fds[fd], byref(status))
                if not ice:
                    continue
                while ICE.IceConnectionStatus(ice) == ICE_CONNECT_PENDING:
                    if ICE.IceProcessMessages(ice, None, None) != ICE_PROCESS_MESSAGES_SUCCESS:
                        break
                ice_conns[ICE.IceConnectionNumber(ice)] = ice
            elif fd in ice_conns:
                if ICE.IceProcessMessages(ice_conns[fd], None, None) != ICE_PROCESS_MESSAGES_SUCCESS:
                    del ice_conns[fd]
                    if state["client"]:
                        state["closed"] = True
            else:
                line = sys.stdin.readline()
                if not line:
                    stdin_open = False
                elif line.strip() == "logout" and state["client"]:
                    SM.SmsSaveYourself(state["client"], SM_SAVE_BOTH, 1, SM_INTERACT_STYLE_ANY, 0)
    if state["closed"]:
        say("closed")
    os._exit(0)


if __name__ == "__main__":
    main()
