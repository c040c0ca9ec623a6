#!/usr/bin/python3
"""One interpreter for the python checks of the tests (started by tests/tools/programs.h).

  python_server.py FD            serve the requests of one test process on the connected
                                 stream socket FD, until it closes
  python_server.py --start PATH  start a server for a whole ctest run, listening on the socket
                                 PATH (replacing one that listens there); each test process
                                 that connects is served by a process forked from it, so ezdxf
                                 is imported once for the run and no test sees another's state
  python_server.py --stop PATH   stop that server; it says how many test processes it served
                                 and the processor time it and they took

A request is a count line and as many arguments, each a byte-length line and its bytes: a
script's path, or "-c" and the code, then the script's own arguments. The script runs as its
own program would (sys.argv, sys.path[0], __main__, its exit status), with standard input
empty and its output captured; the answer is one line "STATUS OUTLEN ERRLEN" and the two
outputs. A request of no argument asks a listening server to stop.
"""
import builtins
import io
import os
import resource
import runpy
import select
import socket
import stat
import sys
import time
import traceback

ENCODING = "utf-8"
# A server left behind by a run that was stopped halfway ends by itself after this long idle.
IDLE_SECONDS = 600


def text_stream():
    return io.TextIOWrapper(io.BytesIO(), encoding=ENCODING, errors="surrogateescape", write_through=True)


def read_request(f):
    line = f.readline()
    if not line:
        return None
    args = []
    for _ in range(int(line)):
        size = int(f.readline())
        data = f.read(size)
        if len(data) != size:
            return None
        args.append(data.decode(ENCODING, "surrogateescape"))
    return args


def exit_status(code, err):
    if code is None:
        return 0
    if isinstance(code, int):
        return code & 0xFF
    print(code, file=err)
    return 1


def run(args):
    out, err = text_stream(), text_stream()
    saved = sys.argv, sys.stdin, sys.stdout, sys.stderr, list(sys.path)
    sys.stdin, sys.stdout, sys.stderr = io.StringIO(), out, err
    status = 0
    try:
        if args[0] == "-c":
            sys.argv = ["-c"] + args[2:]
            sys.path[0:0] = [""]
            code = compile(args[1], "<string>", "exec")
            exec(code, {"__name__": "__main__", "__builtins__": builtins})
        else:
            sys.argv = list(args)
            sys.path[0:0] = [os.path.dirname(os.path.abspath(args[0]))]
            runpy.run_path(args[0], run_name="__main__")
    except SystemExit as e:
        status = exit_status(e.code, err)
    except BaseException:
        traceback.print_exc(file=err)
        status = 1
    finally:
        sys.argv, sys.stdin, sys.stdout, sys.stderr, sys.path[:] = saved
    return status, out.buffer.getvalue(), err.buffer.getvalue()


def answer(f, status, out, err):
    f.write(b"%d %d %d\n" % (status, len(out), len(err)))
    f.write(out)
    f.write(err)
    f.flush()


def serve(sock):
    """Answers one test process's requests; False when it asked the server to stop."""
    f = sock.makefile("rwb")
    while True:
        args = read_request(f)
        if args is None:
            return True
        if not args:
            return False
        answer(f, *run(args))


def import_once():
    try:
        import ezdxf  # noqa: F401
    except ImportError:
        pass


def request(path, args):
    """One request to the server at path: its answer, or None when none listens there."""
    sock = socket.socket(socket.AF_UNIX, socket.SOCK_STREAM)
    try:
        sock.connect(path)
    except OSError:
        sock.close()
        return None
    with sock:
        f = sock.makefile("rwb")
        f.write(b"%d\n" % len(args))
        for a in args:
            data = a.encode(ENCODING)
            f.write(b"%d\n" % len(data) + data)
        f.flush()
        return f.read().decode(ENCODING, "replace")


def listen(path, ready):
    """The server of a run: a process forked for each test process that connects."""
    import_once()
    listener = socket.socket(socket.AF_UNIX, socket.SOCK_STREAM)
    old = os.umask(0o077)  # the socket runs any code it is sent: its owner's alone
    try:
        listener.bind(path)
    finally:
        os.umask(old)
    listener.listen(64)
    os.write(ready, b"1")
    os.close(ready)
    served, children, idle_since = 0, set(), time.monotonic()
    while True:
        for pid in list(children):
            if os.waitpid(pid, os.WNOHANG)[0]:
                children.discard(pid)
        if children:
            idle_since = time.monotonic()
        elif time.monotonic() - idle_since > IDLE_SECONDS:
            break
        if not select.select([listener], [], [], 1.0)[0]:
            continue
        conn, _ = listener.accept()
        idle_since = time.monotonic()
        # A test process sends its first request at once; a stop is the request "0".
        conn.settimeout(10.0)
        try:
            stop_request = conn.recv(2, socket.MSG_PEEK) == b"0\n"
        except OSError:
            stop_request = False
        conn.settimeout(None)
        if stop_request:
            conn.recv(2)  # read, or closing with it unread resets the connection
            for pid in children:
                os.waitpid(pid, 0)
            me, them = resource.getrusage(resource.RUSAGE_SELF), resource.getrusage(resource.RUSAGE_CHILDREN)
            conn.sendall(b"python server: %d test processes served, %.2f s user, %.2f s system\n"
                         % (served, me.ru_utime + them.ru_utime, me.ru_stime + them.ru_stime))
            conn.close()
            break
        served += 1
        pid = os.fork()
        if pid == 0:
            listener.close()
            try:
                serve(conn)
            finally:
                os._exit(0)
        conn.close()
        children.add(pid)
    listener.close()
    try:
        os.unlink(path)
    except OSError:
        pass
    return 0


def start(path):
    if request(path, []) is not None:
        pass  # a server of an earlier run: replaced, so that this run has this script's code
    if os.path.exists(path) and stat.S_ISSOCK(os.stat(path).st_mode):
        os.unlink(path)
    if len(os.fsencode(path)) >= 104:
        print("python server: the socket path is too long; each test process starts its own")
        return 0
    ready_r, ready_w = os.pipe()
    first = os.fork()
    if first == 0:
        # Detached from the run's test: ctest waits for its output to end, not for the server.
        os.close(ready_r)
        os.setsid()
        if os.fork() != 0:
            os._exit(0)
        null = os.open(os.devnull, os.O_RDWR)
        for fd in (0, 1, 2):
            os.dup2(null, fd)
        os.closerange(3, ready_w)
        os.closerange(ready_w + 1, 65536)
        try:
            status = listen(path, ready_w)
        except BaseException:
            status = 1
        os._exit(status)
    os.close(ready_w)
    os.waitpid(first, 0)
    ok = os.read(ready_r, 1) == b"1"
    os.close(ready_r)
    print("python server: listening on %s" % path if ok else "python server: not started; each test process starts its own")
    return 0


def stop(path):
    said = request(path, [])
    print(said.strip() if said else "python server: none was listening")
    return 0


def main(argv):
    if len(argv) == 3 and argv[1] == "--start":
        return start(argv[2])
    if len(argv) == 3 and argv[1] == "--stop":
        return stop(argv[2])
    if len(argv) != 2:
        print(__doc__, file=sys.stderr)
        return 2
    import_once()
    serve(socket.socket(fileno=int(argv[1])))
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
