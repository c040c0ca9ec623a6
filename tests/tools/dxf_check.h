// Independent DXF readers for tests: ezdxf (through tests/tools/ezdxf_check.py), dime's
// dxf2vrml and LibreCAD. Programs are started without a shell, so file names are never
// read as commands. Header-only; include from any test.
#pragma once
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace dxfcheck {

struct Run {
    int exitCode = -1; // 124 when timeout stopped it; -1 when it could not start
    std::string out, err;
    bool ok() const { return exitCode == 0; }
};

inline std::string slurp(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// Runs argv[0] (looked up on PATH) with the arguments; stdout and stderr captured.
inline Run run(const std::vector<std::string>& argv, const std::vector<std::string>& env = {})
{
    Run r;
    char outName[] = "/tmp/dxfcheck_outXXXXXX";
    char errName[] = "/tmp/dxfcheck_errXXXXXX";
    int outFd = mkstemp(outName), errFd = mkstemp(errName);
    if (outFd < 0 || errFd < 0) return r;
    pid_t pid = fork();
    if (pid == 0) {
        dup2(outFd, 1);
        dup2(errFd, 2);
        int nul = open("/dev/null", O_RDONLY);
        if (nul >= 0) dup2(nul, 0);
        for (const std::string& e : env) putenv(const_cast<char*>(e.c_str()));
        std::vector<char*> args;
        for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
        args.push_back(nullptr);
        execvp(args[0], args.data());
        _exit(127);
    }
    int status = 0;
    if (pid > 0 && waitpid(pid, &status, 0) == pid) r.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : 128;
    close(outFd);
    close(errFd);
    r.out = slurp(outName);
    r.err = slurp(errName);
    unlink(outName);
    unlink(errName);
    return r;
}

inline bool fileExists(const std::string& p)
{
    struct stat st;
    return stat(p.c_str(), &st) == 0;
}

inline std::string script() { return std::string(EDFX_TEST_TOOLS) + "/ezdxf_check.py"; }

inline bool haveEzdxf()
{
    static int have = -1;
    if (have < 0) have = run({"/usr/bin/python3", "-c", "import ezdxf"}).ok() ? 1 : 0;
    return have == 1;
}
inline bool haveDime() { return fileExists("/usr/bin/dxf2vrml"); }
inline bool haveLibreCad() { return fileExists("/usr/bin/librecad"); }

// Opens strict and audits: ok only when ezdxf finds no error and fixes nothing; out is the
// drawing's content as JSON (see the script).
inline Run ezdxfCheck(const std::string& dxf) { return run({"/usr/bin/python3", script(), "check", dxf}); }
inline Run ezdxfDump(const std::string& dxf) { return run({"/usr/bin/python3", script(), "dump", dxf}); }
// Strict open and audit; out holds one line per LINE and ARC of model space (see the script).
inline Run ezdxfFaces(const std::string& dxf) { return run({"/usr/bin/python3", script(), "faces", dxf}); }
// The same lines, each followed by the face's xdata as JSON.
inline Run ezdxfFacesWithXdata(const std::string& dxf)
{
    return run({"/usr/bin/python3", script(), "facesx", dxf});
}
inline Run ezdxfResave(const std::string& in, const std::string& out)
{
    return run({"/usr/bin/python3", script(), "resave", in, out});
}
// A sample drawing written by ezdxf: version "R12", "R2000" ... "R2018".
inline Run ezdxfMake(const std::string& version, const std::string& out)
{
    return run({"/usr/bin/python3", script(), "make", version, out});
}
// Several at once: (version, file) pairs, in one start of the interpreter.
inline Run ezdxfMake(const std::vector<std::pair<std::string, std::string>>& versionsAndFiles)
{
    std::vector<std::string> argv{"/usr/bin/python3", script(), "make"};
    for (const auto& [v, f] : versionsAndFiles) {
        argv.push_back(v);
        argv.push_back(f);
    }
    return run(argv);
}
// Strict open and audit of several files: ok only when every one is clean.
inline Run ezdxfAudit(const std::vector<std::string>& files)
{
    std::vector<std::string> argv{"/usr/bin/python3", script(), "audit"};
    argv.insert(argv.end(), files.begin(), files.end());
    return run(argv);
}
// dime's strict tag-stream check: non-zero with the line number on a malformed file.
inline Run dimeCheck(const std::string& dxf, const std::string& vrmlOut)
{
    return run({"dxf2vrml", dxf, "-o", vrmlOut});
}
// The PDF LibreCAD prints a drawing to: beside it, with the same name (its -o is not
// reliable).
inline std::string pdfBeside(const std::string& dxf)
{
    std::string p = dxf;
    size_t dot = p.rfind('.');
    if (dot != std::string::npos && p.find('/', dot) == std::string::npos) p.erase(dot);
    return p + ".pdf";
}
// LibreCAD's importer prints the drawing to pdfBeside(dxf); exit 124 (timeout) means it
// rejected the file (it then waits behind an error dialog).
inline Run librecadPdf(const std::string& dxf)
{
    return run({"timeout", "60", "librecad", "dxf2pdf", "-a", "-o", pdfBeside(dxf), dxf},
               {"QT_QPA_PLATFORM=offscreen"});
}

} // namespace dxfcheck
