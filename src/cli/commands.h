#pragma once
// The subcommands of stashfolio-cli, one class each. Their texts (names, synopses, help) are
// here; what they do is in the <name>_command.cpp files.

#include <memory>
#include <vector>

#include "cli/command.h"

namespace stashfolio::cli {

class CreateCommand final : public Command {
public:
    std::string_view name() const override { return "create"; }
    std::string_view synopsis() const override {
        return "WALLET [--default-categories [--unprotected-defaults] | --no-default-categories]";
    }
    std::string_view summary() const override { return "Make a new wallet; WALLET must not exist or be empty."; }
    std::string_view details() const override;
    ArgSpec arguments() const override;

protected:
    Status run(Context& context, const ParsedArgs& args) override;
};

class InfoCommand final : public Command {
public:
    // With false, output that cannot be flushed ends the run with the Io exit code. Running it
    // again repeats no change.
    bool makesChanges() const override { return false; }
    std::string_view name() const override { return "info"; }
    std::string_view synopsis() const override { return "WALLET [--json]"; }
    std::string_view summary() const override {
        return "Show record counts, file size and the wallet's settings.";
    }
    // There is no details() here, so the help goes straight from the summary to the options.
    ArgSpec arguments() const override;

protected:
    Status run(Context& context, const ParsedArgs& args) override;
};

class LsCommand final : public Command {
public:
    // The list is the whole result of the command, so losing it must not pass for success.
    bool makesChanges() const override { return false; }
    std::string_view name() const override { return "ls"; }
    std::string_view synopsis() const override { return "WALLET [--category CAT] [--json]"; }
    std::string_view summary() const override {
        return "List the categories and their cards by name, with ids and forms.";
    }
    std::string_view details() const override;
    ArgSpec arguments() const override;

protected:
    Status run(Context& context, const ParsedArgs& args) override;
};

class ShowCommand final : public Command {
public:
    // A script that reads a field from the output learns from the exit code when the output was
    // not fully written.
    bool makesChanges() const override { return false; }
    std::string_view name() const override { return "show"; }
    std::string_view synopsis() const override { return "WALLET CARD [--reveal] [--json]"; }
    std::string_view summary() const override { return "Show a card's fields, notes, picture and sound."; }
    std::string_view details() const override;
    ArgSpec arguments() const override;

protected:
    Status run(Context& context, const ParsedArgs& args) override;
};

class ClipCommand final : public Command {
public:
    bool makesChanges() const override { return false; }
    std::string_view name() const override { return "clip"; }
    std::string_view synopsis() const override { return "WALLET CARD [FIELD] [--timeout SECONDS]"; }
    std::string_view summary() const override {
        return "Put a card's password or PIN on the clipboard for a while, unseen.";
    }
    std::string_view details() const override;
    ArgSpec arguments() const override;

protected:
    Status run(Context& context, const ParsedArgs& args) override;
};

// Keeps the base's makesChanges(): if the id cannot be printed, the exit code is still 0 and
// standard error says that the change was made. A failure code would invite a second run and a
// second category.
class AddCategoryCommand final : public Command {
public:
    std::string_view name() const override { return "add-category"; }
    std::string_view synopsis() const override { return "WALLET NAME [--protected] [--form ID] [--icon N]"; }
    std::string_view summary() const override { return "Add a category; prints its id."; }
    std::string_view details() const override;
    ArgSpec arguments() const override;

protected:
    Status run(Context& context, const ParsedArgs& args) override;
};

class SetCategoryCommand final : public Command {
public:
    std::string_view name() const override { return "set-category"; }
    std::string_view synopsis() const override {
        return "WALLET CATEGORY [--protected | --unprotected] [--name NAME] [--form ID] [--icon N]";
    }
    std::string_view summary() const override { return "Protect a category, or change its name, form or icon."; }
    std::string_view details() const override;
    ArgSpec arguments() const override;

protected:
    Status run(Context& context, const ParsedArgs& args) override;
};

class AddCardCommand final : public Command {
public:
    std::string_view name() const override { return "add-card"; }
    // The break and seven spaces are part of the text. "Usage: " is seven characters wide, so the
    // second line starts under the program's name, both in the help and after a usage error.
    std::string_view synopsis() const override {
        return "WALLET --category CAT --form ID --name NAME [--field ID=VALUE]... [--notes TEXT]\n"
               "       [--field-stdin ID]... [--field-ask ID]... [--notes-stdin | --notes-ask]";
    }
    std::string_view summary() const override { return "Add a card to a category; prints its id."; }
    std::string_view details() const override;
    ArgSpec arguments() const override;

protected:
    Status run(Context& context, const ParsedArgs& args) override;
};

class SetCommand final : public Command {
public:
    std::string_view name() const override { return "set"; }
    // Each continuation line carries its own seven spaces, since the text is printed as it stands
    // and nothing wraps or indents it.
    std::string_view synopsis() const override {
        return "WALLET CARD [--field ID=VALUE]... [--notes TEXT] [--name NAME]\n"
               "       [--field-stdin ID]... [--field-ask ID]... [--notes-stdin | --notes-ask]\n"
               "       [--picture FILE [--placement N] | --no-picture]\n"
               "       [--sound FILE [--play-on-open] | --no-sound]";
    }
    // Also the text that --help shows below the usage; writeHelp() adds the line end, so a summary
    // has none of its own.
    std::string_view summary() const override {
        return "Change a card's fields, notes, name, picture or sound.";
    }
    std::string_view details() const override;
    ArgSpec arguments() const override;

protected:
    Status run(Context& context, const ParsedArgs& args) override;
};

class RenameCommand final : public Command {
public:
    std::string_view name() const override { return "rename"; }
    // The number of plain arguments depends on the option: with --category they are WALLET
    // NEWNAME, without it WALLET CARD NEWNAME. A change to either form must keep the two apart.
    std::string_view synopsis() const override { return "WALLET (--category CAT | CARD) NEWNAME"; }
    std::string_view summary() const override { return "Give a category or a card a new name."; }
    ArgSpec arguments() const override;

protected:
    Status run(Context& context, const ParsedArgs& args) override;
};

// Counts as a change, so lost output still gives 0; a script that tried again would be looking for
// a card that is already gone.
class RmCommand final : public Command {
public:
    std::string_view name() const override { return "rm"; }
    // As in rename, --category takes the place of a plain argument: WALLET alone remains with it,
    // WALLET CARD without it.
    std::string_view synopsis() const override { return "WALLET (--category CAT | CARD)"; }
    std::string_view summary() const override {
        return "Remove a card, or a category with all its cards.";
    }
    ArgSpec arguments() const override;

protected:
    Status run(Context& context, const ParsedArgs& args) override;
};

// Here too a lost message leaves the exit code at 0, as a second attempt would start from a
// password that has already been replaced.
class PasswdCommand final : public Command {
public:
    std::string_view name() const override { return "passwd"; }
    std::string_view synopsis() const override { return "WALLET"; }
    std::string_view summary() const override { return "Change the wallet's password."; }
    std::string_view details() const override;
    ArgSpec arguments() const override;

protected:
    Status run(Context& context, const ParsedArgs& args) override;
};

// Without details(), as with info: what --force means has to be told by its help text in
// arguments().
class CopyCommand final : public Command {
public:
    std::string_view name() const override { return "copy"; }
    std::string_view synopsis() const override { return "WALLET TARGET [--force]"; }
    std::string_view summary() const override { return "Write a byte copy of the wallet to TARGET."; }
    ArgSpec arguments() const override;

protected:
    Status run(Context& context, const ParsedArgs& args) override;
};

class RebuildCommand final : public Command {
public:
    // writeFailed() spells this name out in the advice it gives for a damaged wallet, so a new
    // name here has to be put there as well.
    std::string_view name() const override { return "rebuild"; }
    std::string_view synopsis() const override { return "WALLET"; }
    std::string_view summary() const override {
        return "Write a repaired copy of a damaged wallet beside it, as <title>_new.stw.";
    }
    std::string_view details() const override;
    ArgSpec arguments() const override;

protected:
    Status run(Context& context, const ParsedArgs& args) override;
};

// The one subcommand whose synopsis names no WALLET. Its usage line still shows --password-stdin,
// because writeHelp() prints that for every command.
class FormsCommand final : public Command {
public:
    bool makesChanges() const override { return false; }
    std::string_view name() const override { return "forms"; }
    std::string_view synopsis() const override { return "[--file FORMS.ccd] [--json]"; }
    std::string_view summary() const override {
        return "List the built-in card forms, or check a custom forms file and list its forms.";
    }
    std::string_view details() const override;
    ArgSpec arguments() const override;

protected:
    Status run(Context& context, const ParsedArgs& args) override;
};

class SearchCommand final : public Command {
public:
    std::string_view name() const override { return "search"; }
    std::string_view synopsis() const override { return "WALLET TEXT [--json]"; }
    std::string_view summary() const override { return "Find the cards that contain a text."; }
    std::string_view details() const override;
    ArgSpec arguments() const override;

protected:
    Status run(Context& context, const ParsedArgs& args) override;
};

class ExportCommand final : public Command {
public:
    std::string_view name() const override { return "export"; }
    std::string_view synopsis() const override { return "WALLET FILE"; }
    std::string_view summary() const override { return "Write the whole wallet as plain text (\"-\": standard output)."; }
    std::string_view details() const override;
    ArgSpec arguments() const override;

protected:
    Status run(Context& context, const ParsedArgs& args) override;
};

class ExtractCommand final : public Command {
public:
    // False although a file is written: a run whose output cannot be flushed is reported as
    // failed, and the wallet is not altered by extracting once more.
    bool makesChanges() const override { return false; }
    std::string_view name() const override { return "extract"; }
    std::string_view synopsis() const override { return "WALLET CARD (--picture FILE | --sound FILE)"; }
    std::string_view summary() const override { return "Write a card's picture or sound to a file."; }
    std::string_view details() const override;
    ArgSpec arguments() const override;

protected:
    Status run(Context& context, const ParsedArgs& args) override;
};

class ImportCommand final : public Command {
public:
    std::string_view name() const override { return "import"; }
    std::string_view synopsis() const override { return "WALLET FILE [--no-protect [--protect GROUP]...]"; }
    std::string_view summary() const override {
        return "Add the groups and entries of a KeePassXC export (XML or CSV) to the wallet.";
    }
    std::string_view details() const override;
    ArgSpec arguments() const override;

protected:
    Status run(Context& context, const ParsedArgs& args) override;
};

class MergeCommand final : public Command {
public:
    std::string_view name() const override { return "merge"; }
    std::string_view synopsis() const override { return "WALLET OTHER [--dry-run] [--remove-copy] [--json]"; }
    std::string_view summary() const override {
        return "Bring into WALLET every category and card of OTHER that it lacks.";
    }
    std::string_view details() const override;
    ArgSpec arguments() const override;

protected:
    Status run(Context& context, const ParsedArgs& args) override;
};

// Every subcommand, in the order the help lists them.
std::vector<std::unique_ptr<Command>> makeCommands();

}  // namespace stashfolio::cli
