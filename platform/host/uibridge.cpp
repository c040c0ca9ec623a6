// Dialogs take their "@" lines from the host's input source and print on its command line.
#include <string>

#include "host/hostinput.h"
#include "ui/uidriver.h"

namespace {

class HostLinesForDialogs : public UiInputProvider {
public:
    bool peekLine(std::string& line) override { return gch::peekInputLine(line); }
    bool takeLine(std::string& line) override { return gch::takeInputLineUnprompted(line); }
    // A source that shows what is typed is a person at a terminal.
    bool interactive() const override { return gch::inputSource()->echoesItself(); }
    void answerRefused() override { gch::failRunningCommands(); }
};

struct Bridge {
    HostLinesForDialogs provider;
    Bridge()
    {
        uiSetInputProvider(&provider);
        uiSetOutputSink([](const std::string& text) { gch::hostWrite(text); });
    }
};

const Bridge gBridge;

} // namespace
