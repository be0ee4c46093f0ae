#pragma once
// Runs stashfolio-cli's commands as the tool does, on real files in a temporary folder, with
// string streams, a scripted terminal and a clock the test moves; and reaches into the wallet
// with the store itself where a test must set up or inspect what the tool cannot.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <iterator>
#include <memory>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "cli/cli.h"
#include "fake_terminal.h"
#include "forms/card_forms.h"
#include "platform/posix_file_system.h"
#include "store/bytes.h"
#include "store/format.h"
#include "store/wallet_file.h"
#include "store/wallet_records.h"
#include "support/temp_folder.h"
#include "support/fake_clock.h"
#include "support/recording_host.h"

namespace stashfolio::testing {


struct RunResult {
    int code = -1;
    std::string out;
    std::string err;
};

inline std::vector<std::uint8_t> fileBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

inline void writeFile(const std::string& path, const std::vector<std::uint8_t>& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

class CliTest : public ::testing::Test {
protected:
    static constexpr const char* kPassword = "correct horse";

    TempFolder folder;
    platform::PosixFileSystem files;
    FakeClock clock;
    FakeTerminal terminal;
    std::string wallet = folder.file("home.stw");

    // One run of the tool with these arguments (after the program's name) and this standard
    // input.
    RunResult run(std::vector<std::string> args, const std::string& stdinText = {},
                  store::FileSystem* on = nullptr) {
        std::istringstream in(stdinText);
        return runReading(std::move(args), in, on);
    }

    // As run, with this stream as standard input.
    RunResult runReading(std::vector<std::string> args, std::istream& in, store::FileSystem* on = nullptr) {
        std::ostringstream out;
        std::ostringstream err;
        cli::Context context{in, out, err, terminal, on ? *on : files, clock};
        RunResult result;
        result.code = cli::Cli().run(context, args);
        result.out = out.str();
        result.err = err.str();
        return result;
    }

    // As run, with the wallet's password on standard input.
    RunResult runWithPassword(std::vector<std::string> args, const std::string& password = kPassword) {
        args.insert(args.begin(), "--password-stdin");
        return run(std::move(args), password + "\n");
    }

    void createWallet(const std::string& path) {
        const RunResult created = runWithPassword({"create", path, "--no-default-categories"});
        ASSERT_EQ(created.code, 0) << created.err;
    }
    void createWallet() { createWallet(wallet); }

    // Adds a category and returns its id, as printed by the tool.
    std::uint32_t addCategory(const std::string& name, bool protect = false) {
        std::vector<std::string> args{"add-category", wallet, name};
        if (protect) args.push_back("--protected");
        const RunResult added = run(args);
        EXPECT_EQ(added.code, 0) << added.err;
        return static_cast<std::uint32_t>(std::stoul(added.out));
    }

    std::uint32_t addCard(const std::string& category, const std::string& form, const std::string& name,
                          std::vector<std::string> extra = {}) {
        std::vector<std::string> args{"add-card", wallet, "--category", category, "--form", form, "--name", name};
        args.insert(args.end(), extra.begin(), extra.end());
        const RunResult added = runWithPassword(args);
        EXPECT_EQ(added.code, 0) << added.err;
        return static_cast<std::uint32_t>(std::stoul(added.out));
    }

    // The store's own view of the wallet, for setting up and checking what the tool cannot
    // reach. It holds the wallet's lock while it lives.
    struct Direct {
        RecordingHost host;
        forms::FormCatalog forms;
        store::WalletFile file;
        store::WalletRecords records;

        Direct(store::FileSystem& files, const store::Clock& clock)
            : file(store::WalletServices{files, clock, host}), records(file, forms) {}
        ~Direct() { file.close(); }
    };

    std::unique_ptr<Direct> openDirect(const std::string& password = kPassword) {
        auto direct = std::make_unique<Direct>(files, clock);
        const auto result = direct->file.open(wallet, password);
        EXPECT_EQ(result, store::OpenResult::Opened);
        return direct;
    }

    // Changes some of the wallet's security settings.
    void setSecurity(std::initializer_list<std::pair<std::size_t, std::uint32_t>> values) {
        auto direct = openDirect();
        store::SecuritySettings security{};
        ASSERT_TRUE(direct->file.getSettings(&security, nullptr, nullptr));
        for (const auto& [index, value] : values) security[index] = value;
        ASSERT_TRUE(direct->file.setSettings(&security, nullptr, nullptr));
    }

    // The security settings as they are in the file, read without opening the wallet (which
    // a lockout could refuse).
    store::SecuritySettings security() {
        const auto bytes = fileBytes(wallet);
        store::SecuritySettings settings{};
        if (bytes.size() < store::format::kHeaderSize) return settings;
        for (std::size_t i = 0; i < settings.size(); ++i) {
            settings[i] = store::getU32(bytes.data() + store::format::header::kSecurity + 4 * i);
        }
        return settings;
    }
};

}  // namespace stashfolio::testing
