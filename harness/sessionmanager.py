"""An X session manager of the test's own: it speaks XSMP over ICE through libSM and libICE (the
libraries of xsm and of every toolkit's session support), on a thread of its own, and keeps the
client ID that each client registers with and the properties it sets.

    with SessionManager() as sm:
        env = {"SESSION_MANAGER": sm.address}
        ...start a client...
        client = sm.wait_for_client()      # the next client that registered
        client.previous_id, client.id, client.properties["RestartCommand"]

Like xsm, it lets a client register under a previous client ID only when it gave that ID out
itself, to a client of the session it restores; it rejects any other, and libSM then registers
the client under a new ID. A new client is asked to save itself, as a session manager asks every
new client, so that it sets its restart command. Only local clients reach it (its address names
its local sockets alone), so it asks them for no authentication.
"""
import ctypes
import os
import queue
import select
import threading

from harness.processes import wait_for

Status = Bool = ctypes.c_int
SmsConn = IceConn = IceListenObj = ctypes.c_void_p


def proc(result, *args):
    """The prototype of a libSM callback: the connection and the manager's data come first."""
    return ctypes.CFUNCTYPE(result, SmsConn, ctypes.c_void_p, *args)


# SmsCallbacks of SMlib.h, in the order of their mask bits.
CALLBACKS = [
    ("register_client", proc(Status, ctypes.c_void_p)),
    ("interact_request", proc(None, ctypes.c_int)),
    ("interact_done", proc(None, Bool)),
    ("save_yourself_request", proc(None, ctypes.c_int, Bool, ctypes.c_int, Bool, Bool)),
    ("save_yourself_phase2_request", proc(None)),
    ("save_yourself_done", proc(None, Bool)),
    ("close_connection", proc(None, ctypes.c_int, ctypes.c_void_p)),
    ("set_properties", proc(None, ctypes.c_int, ctypes.c_void_p)),
    ("delete_properties", proc(None, ctypes.c_int, ctypes.c_void_p)),
    ("get_properties", proc(None)),
]


class SmsCallbacks(ctypes.Structure):
    _fields_ = [(name, type(name, (ctypes.Structure,), {
        "_fields_": [("callback", prototype), ("manager_data", ctypes.c_void_p)]}))
        for name, prototype in CALLBACKS]


class SmPropValue(ctypes.Structure):
    _fields_ = [("length", ctypes.c_int), ("value", ctypes.c_void_p)]


class SmProp(ctypes.Structure):
    _fields_ = [("name", ctypes.c_char_p), ("type", ctypes.c_char_p), ("num_vals", ctypes.c_int),
                ("vals", ctypes.POINTER(SmPropValue))]


NewClientProc = ctypes.CFUNCTYPE(Status, SmsConn, ctypes.c_void_p,
                                 ctypes.POINTER(ctypes.c_ulong), ctypes.POINTER(SmsCallbacks),
                                 ctypes.c_void_p)
HostBasedAuthProc = ctypes.CFUNCTYPE(Bool, ctypes.c_char_p)
IOErrorHandler = ctypes.CFUNCTYPE(None, IceConn)

SM_SAVE_LOCAL, SM_INTERACT_STYLE_NONE = 1, 0
ICE_ACCEPT_SUCCESS, ICE_PROCESS_SUCCESS, ICE_PROCESS_IO_ERROR = 0, 0, 1


def _library(name, functions):
    lib = ctypes.CDLL(name)
    for function, result, args in functions:
        getattr(lib, function).restype = result
        getattr(lib, function).argtypes = args
    return lib


class Client:
    """A client as it registered: the previous ID it asked for (None: a new one), the ID it was
    given, and the properties it has set (name -> list of str)."""

    def __init__(self, previous_id, client_id):
        self.previous_id, self.id, self.properties = previous_id, client_id, {}
        self.saved = threading.Event()


class SessionManager:
    def __init__(self):
        self._sm = _library("libSM.so.6", [
            ("SmsInitialize", Status, [ctypes.c_char_p, ctypes.c_char_p, NewClientProc,
                                       ctypes.c_void_p, HostBasedAuthProc, ctypes.c_int,
                                       ctypes.c_char_p]),
            ("SmsGenerateClientID", ctypes.c_void_p, [SmsConn]),
            ("SmsRegisterClientReply", Status, [SmsConn, ctypes.c_char_p]),
            ("SmsSaveYourself", None, [SmsConn, ctypes.c_int, Bool, ctypes.c_int, Bool]),
            ("SmsSaveComplete", None, [SmsConn]),
            ("SmsCleanUp", None, [SmsConn])])
        listen_objs = ctypes.POINTER(IceListenObj)
        self._ice = _library("libICE.so.6", [
            ("IceListenForConnections", Status, [ctypes.POINTER(ctypes.c_int),
                                                 ctypes.POINTER(listen_objs), ctypes.c_int,
                                                 ctypes.c_char_p]),
            ("IceComposeNetworkIdList", ctypes.c_char_p, [ctypes.c_int, listen_objs]),
            ("IceSetHostBasedAuthProc", None, [IceListenObj, HostBasedAuthProc]),
            ("IceGetListenConnectionNumber", ctypes.c_int, [IceListenObj]),
            ("IceAcceptConnection", IceConn, [IceListenObj, ctypes.POINTER(ctypes.c_int)]),
            ("IceConnectionNumber", ctypes.c_int, [IceConn]),
            ("IceProcessMessages", ctypes.c_int, [IceConn, ctypes.c_void_p, ctypes.c_void_p]),
            ("IceCloseConnection", ctypes.c_int, [IceConn]),
            ("IceSetIOErrorHandler", ctypes.c_void_p, [IOErrorHandler]),
            ("IceFreeListenObjs", None, [ctypes.c_int, listen_objs])])
        self._given = set()  # the client IDs given out
        self._clients = {}  # SmsConn -> Client
        self._registered = queue.Queue()
        self._connections = {}  # file descriptor -> IceConn
        self._running = True
        # The callbacks must live as long as the libraries may call them.
        self._any_host = HostBasedAuthProc(lambda host: 1)
        self._new_client = NewClientProc(self._on_new_client)
        self._callbacks = {name: prototype(getattr(self, "_" + name, lambda *args: None))
                           for name, prototype in CALLBACKS}
        # libICE's own handler ends the process when a connection breaks; a client ended by
        # the test, which closes none, is only forgotten.
        self._io_error = IOErrorHandler(lambda conn: None)
        self._ice.IceSetIOErrorHandler(self._io_error)
        error = ctypes.create_string_buffer(256)
        if not self._sm.SmsInitialize(b"harness", b"1.0", self._new_client, None, self._any_host,
                                      len(error), error):
            raise RuntimeError(f"SmsInitialize: {error.value.decode()}")
        count = ctypes.c_int()
        self._listen = listen_objs()
        if not self._ice.IceListenForConnections(ctypes.byref(count), ctypes.byref(self._listen),
                                                 len(error), error):
            raise RuntimeError(f"IceListenForConnections: {error.value.decode()}")
        self._count = count.value
        ids = self._ice.IceComposeNetworkIdList(self._count, self._listen).decode()
        # Its local sockets, as xsm lists them, for the client to try in turn: the abstract one,
        # which a client on Debian unstable fails to open, and the one in the file system.
        self.address = ",".join(a for a in ids.split(",") if a.startswith(("local/", "unix/")))
        self._listeners = {}  # file descriptor -> IceListenObj
        for i in range(self._count):
            self._ice.IceSetHostBasedAuthProc(self._listen[i], self._any_host)
            self._listeners[self._ice.IceGetListenConnectionNumber(self._listen[i])] = \
                self._listen[i]
        self._thread = threading.Thread(target=self._serve, daemon=True)
        self._thread.start()

    def __enter__(self):
        return self

    def __exit__(self, *exc):
        self.close()

    def close(self):
        self._running = False
        self._thread.join(5)
        for conn in self._connections.values():
            self._ice.IceCloseConnection(conn)
        self._ice.IceFreeListenObjs(self._count, self._listen)
        for address in self.address.split(","):
            path = address.split(":", 1)[-1].lstrip("@")  # "@": the abstract socket's twin
            if os.path.exists(path):
                os.unlink(path)

    def wait_for_client(self, timeout=30):
        """The next client that registered, once it has saved itself (set its properties)."""
        client = self._registered.get(timeout=timeout)
        wait_for(client.saved.is_set, timeout, "the client to save itself")
        return client

    # -- the manager's thread --------------------------------------------------------------------

    def _serve(self):
        while self._running:
            ready, _, _ = select.select([*self._listeners, *self._connections], [], [], 0.05)
            for fd in ready:
                if fd in self._listeners:
                    status = ctypes.c_int()
                    conn = self._ice.IceAcceptConnection(self._listeners[fd],
                                                         ctypes.byref(status))
                    if conn and status.value == ICE_ACCEPT_SUCCESS:
                        self._connections[self._ice.IceConnectionNumber(conn)] = conn
                    continue
                conn = self._connections[fd]
                status = self._ice.IceProcessMessages(conn, None, None)
                if status != ICE_PROCESS_SUCCESS:
                    del self._connections[fd]  # closed by the client, and freed by libICE
                    if status == ICE_PROCESS_IO_ERROR:
                        self._ice.IceCloseConnection(conn)

    def _on_new_client(self, conn, data, mask, callbacks, failure):
        for name, _ in CALLBACKS:
            getattr(callbacks.contents, name).callback = self._callbacks[name]
        mask[0] = (1 << len(CALLBACKS)) - 1
        return 1

    def _register_client(self, conn, data, previous):
        previous_id = ctypes.string_at(previous).decode() if previous else None
        if previous_id is not None and previous_id not in self._given:
            return 0  # no client of the session: libSM registers it anew
        client_id = previous_id or ctypes.string_at(self._sm.SmsGenerateClientID(conn)).decode()
        if not self._sm.SmsRegisterClientReply(conn, client_id.encode()):
            return 0
        self._given.add(client_id)
        client = self._clients[conn] = Client(previous_id, client_id)
        self._registered.put(client)
        if previous_id is None:
            self._sm.SmsSaveYourself(conn, SM_SAVE_LOCAL, 0, SM_INTERACT_STYLE_NONE, 0)
        else:
            client.saved.set()
        return 1

    def _save_yourself_done(self, conn, data, success):
        self._sm.SmsSaveComplete(conn)
        self._clients[conn].saved.set()

    def _close_connection(self, conn, data, count, reasons):
        self._sm.SmsCleanUp(conn)

    def _set_properties(self, conn, data, count, props):
        client = self._clients.get(conn)
        array = ctypes.cast(props, ctypes.POINTER(ctypes.POINTER(SmProp)))
        for i in range(count):
            prop = array[i].contents
            if client:
                client.properties[prop.name.decode()] = [
                    ctypes.string_at(prop.vals[k].value, prop.vals[k].length).decode()
                    for k in range(prop.num_vals)]
