#include "cli/cli_host.h"

#include "cli/context.h"
#include "cli/texts.h"

namespace stashfolio::cli {

std::string CliHost::text(std::uint32_t id) { return resourceText(id); }

std::string CliHost::render(const store::Message& message) {
    return store::fillFormat(text(message.textId), message.args);
}

bool CliHost::askYesNo(const store::Message& question) {
    if (const auto preset = presets_.find(question.textId); preset != presets_.end()) {
        return preset->second;
    }
    const auto preferred = defaults_.find(question.textId);
    const bool byDefault = preferred != defaults_.end() && preferred->second;
    if (!terminal_.available()) return byDefault;
    std::string prompt = render(question) + (byDefault ? " [Y/n] " : " [y/N] ");
    if (const std::string title = text(question.titleId); !title.empty()) prompt = title + ": " + prompt;
    const auto answer = terminal_.readLine(prompt);
    if (!answer || answer->empty()) return byDefault;
    return (*answer)[0] == 'y' || (*answer)[0] == 'Y';
}

void CliHost::show(const store::Message& message) {
    const std::string line = printable(render(message), true);
    if (message.icon == store::MessageIcon::Error || message.icon == store::MessageIcon::Warning) {
        reportedProblem_ = true;
        err_ << kProgramName << ": " << line << '\n';
    } else {
        out_ << line << '\n';
    }
}

}  // namespace stashfolio::cli
