// Reads an IFC file with IFC++ (an IFC4 reader) and reports what it makes of the references:
//   ENTITIES n        entities the reader built
//   MESSAGE type text every warning or error it gave
//   DANGLING text     a message about a reference to an entity the file does not hold
// Exit 0 when no reference dangles, 1 otherwise, 2 when the file cannot be read.
#include <ifcpp/model/BuildingModel.h>
#include <ifcpp/reader/ReaderSTEP.h>

#include <codecvt>
#include <fstream>
#include <iostream>
#include <locale>
#include <cstdlib>
#include <sstream>

namespace {

int dangling = 0;

std::string narrow(const std::wstring& w)
{
    std::string s;
    for (wchar_t c : w) s += c < 128 ? static_cast<char>(c) : '?';
    return s;
}

void onMessage(void*, shared_ptr<StatusCallback::Message> m)
{
    if (!m || (m->m_message_type != StatusCallback::MESSAGE_TYPE_WARNING &&
               m->m_message_type != StatusCallback::MESSAGE_TYPE_ERROR &&
               m->m_message_type != StatusCallback::MESSAGE_TYPE_MINOR_WARNING))
        return;
    const std::string text = narrow(m->m_message_text);
    std::cout << "MESSAGE " << m->m_message_type << " " << text << "\n";
    if (text.find("not found") != std::string::npos || text.find("nullptr") != std::string::npos ||
        text.find("not exist") != std::string::npos) {
        ++dangling;
        std::cout << "DANGLING " << text << "\n";
    }
}

} // namespace

int main(int argc, char** argv)
{
    if (argc < 2) return 2;
    std::ifstream in(argv[1], std::ios::binary);
    if (!in) return 2;
    std::stringstream buf;
    buf << in.rdbuf();
    const std::string content = buf.str();
    std::string consumed = content; // the reader takes its text apart
    auto model = std::make_shared<BuildingModel>();
    auto reader = std::make_shared<ReaderSTEP>();
    reader->setMessageCallBack(nullptr, &onMessage);
    model->setMessageCallBack(nullptr, &onMessage);
    try {
        reader->loadModelFromString(consumed, model);
    } catch (std::exception& e) {
        std::cout << "MESSAGE exception " << e.what() << "\n";
        return 2;
    }
    const auto& entities = model->getMapIfcEntities();
    std::cout << "ENTITIES " << entities.size() << "\n";
    // Every "#n" after the "=" of a data line must name an entity the reader built; the reader
    // itself leaves such an attribute empty without saying so.
    const std::size_t data = content.find("DATA;");
    std::istringstream lines(content.substr(data == std::string::npos ? 0 : data));
    for (std::string line; std::getline(lines, line);) {
        const std::size_t eq = line.find('=');
        if (line.empty() || line[0] != '#' || eq == std::string::npos) continue;
        const int self = std::atoi(line.c_str() + 1);
        if (!entities.count(self)) {
            ++dangling;
            std::cout << "DANGLING #" << self << " not built\n";
        }
        bool quoted = false;
        for (std::size_t i = eq; i < line.size(); ++i) {
            if (line[i] == '\'') quoted = !quoted;
            if (quoted || line[i] != '#') continue;
            const int id = std::atoi(line.c_str() + i + 1);
            if (!entities.count(id)) {
                ++dangling;
                std::cout << "DANGLING #" << id << " in #" << self << "\n";
            }
        }
    }
    return dangling ? 1 : 0;
}
