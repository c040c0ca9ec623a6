#!/usr/bin/python3
"""One interpreter for every python check of a test process (started by dxf_check.h).

  python_server.py FD

FD is a connected stream socket. Each request is a count line and as many arguments, each a
byte-length line and its bytes: the first argument is a script's path or "-c", then the code,
then the script's own arguments. The script runs as a program would (sys.argv, __main__, its
exit status), with standard input empty and its output captured; the answer is one line
"STATUS OUTLEN ERRLEN" and the two outputs. Importing ezdxf once is what makes a check cheap.
"""
import builtins
import io
import runpy
import socket
import sys
import traceback

ENCODING = "utf-8"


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
    saved = sys.argv, sys.stdin, sys.stdout, sys.stderr
    sys.stdin, sys.stdout, sys.stderr = io.StringIO(), out, err
    status = 0
    try:
        if args[0] == "-c":
            sys.argv = ["-c"] + args[2:]
            code = compile(args[1], "<string>", "exec")
            exec(code, {"__name__": "__main__", "__builtins__": builtins})
        else:
            sys.argv = list(args)
            runpy.run_path(args[0], run_name="__main__")
    except SystemExit as e:
        status = exit_status(e.code, err)
    except BaseException:
        traceback.print_exc(file=err)
        status = 1
    finally:
        sys.argv, sys.stdin, sys.stdout, sys.stderr = saved
    return status, out.buffer.getvalue(), err.buffer.getvalue()


def main():
    sock = socket.socket(fileno=int(sys.argv[1]))
    f = sock.makefile("rwb")
    # What every check imports, once.
    try:
        import ezdxf  # noqa: F401
    except ImportError:
        pass
    while True:
        args = read_request(f)
        if args is None:
            return 0
        if not args:
            status, out, err = 2, b"", b"python_server: empty request\n"
        else:
            status, out, err = run(args)
        f.write(b"%d %d %d\n" % (status, len(out), len(err)))
        f.write(out)
        f.write(err)
        f.flush()


if __name__ == "__main__":
    sys.exit(main())
