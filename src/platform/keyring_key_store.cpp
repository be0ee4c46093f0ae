#include "platform/keyring_key_store.h"

#include <QByteArray>
#include <QCoreApplication>
#include <QEventLoop>
#include <QObject>
#include <QTimer>
#include <qt6keychain/keychain.h>

#include <sys/stat.h>

#include <algorithm>
#include <memory>

#include "platform/key_file_store.h"
#include "platform/posix_files.h"

namespace stashfolio::platform {
namespace {

const QString kService = QStringLiteral("Stashfolio Pro");
const QString kEntry = QStringLiteral("seal-key");

// Stands in for the key file when there is no folder for it.
class NoKeyStore final : public SealKeyStore {
public:
    Answer load() override { return {State::Unavailable, {}}; }
    bool save(const SealKey&) override { return false; }
};

template <typename Job>
std::unique_ptr<Job> makeJob() {
    auto job = std::make_unique<Job>(kService);
    job->setAutoDelete(false);
    job->setInsecureFallback(false);  // never a clear copy in a settings file
    job->setKey(kEntry);
    return job;
}

// Starts the job and waits until it ends or the time runs out; the job when it ended. One
// that ran out is left to delete itself when it ends, since the backend may still call it.
template <typename Job>
std::unique_ptr<Job> finishWithin(std::unique_ptr<Job> job, std::chrono::milliseconds timeout) {
    QEventLoop loop;
    bool finished = false;
    QObject::connect(job.get(), &QKeychain::Job::finished, &loop, [&] {
        finished = true;
        loop.quit();
    });
    QTimer::singleShot(timeout, &loop, &QEventLoop::quit);
    job->start();
    if (!finished) loop.exec(QEventLoop::ExcludeUserInputEvents);
    if (finished) return job;
    job.release()->setAutoDelete(true);
    return nullptr;
}

void wipe(QByteArray& bytes) {
    wipeSecret(bytes.data(), static_cast<std::size_t>(bytes.size()));
}

}  // namespace

bool hasSessionBus(const XdgEnvironment& environment) {
    if (environment.sessionBus && !environment.sessionBus->empty()) return true;
    if (!files::isAbsoluteFolder(environment.runtimeDir)) return false;
    struct stat info {};
    const std::string socket = files::joinPath(*environment.runtimeDir, "bus");
    return ::stat(socket.c_str(), &info) == 0 && S_ISSOCK(info.st_mode);
}

KeyringKeyStore::KeyringKeyStore(bool sessionBus, std::chrono::milliseconds timeout)
    : sessionBus_(sessionBus), timeout_(timeout) {}

SealKeyStore::Answer KeyringKeyStore::load() {
    if (!usable() || QCoreApplication::instance() == nullptr) return {State::Unavailable, {}};
    auto job = finishWithin(makeJob<QKeychain::ReadPasswordJob>(), timeout_);
    if (!job) {
        gaveUp_ = true;
        return {State::Unavailable, {}};
    }
    if (job->error() == QKeychain::EntryNotFound) return {State::Absent, {}};
    QByteArray bytes = job->binaryData();
    job.reset();
    Answer answer{State::Unavailable, {}};
    if (static_cast<std::size_t>(bytes.size()) == SealKey::kSize) {
        std::copy_n(bytes.constData(), SealKey::kSize, answer.key.bytes().begin());
        answer.state = State::Found;
    }
    wipe(bytes);
    return answer;
}

bool KeyringKeyStore::save(const SealKey& key) {
    if (!usable() || QCoreApplication::instance() == nullptr) return false;
    QByteArray bytes(reinterpret_cast<const char*>(key.bytes().data()),
                     static_cast<qsizetype>(key.bytes().size()));
    auto job = makeJob<QKeychain::WritePasswordJob>();
    job->setBinaryData(bytes);
    job = finishWithin(std::move(job), timeout_);
    const bool saved = job && job->error() == QKeychain::NoError;
    if (!job) gaveUp_ = true;
    job.reset();  // drops the job's share of the bytes, so the wipe reaches the only copy
    wipe(bytes);
    return saved;
}

UserKeyStore::UserKeyStore(const XdgEnvironment& environment)
    : keyring_(hasSessionBus(environment)) {
    if (const auto path = sealKeyFilePath(environment)) {
        file_ = std::make_unique<KeyFileStore>(*path);
    } else {
        file_ = std::make_unique<NoKeyStore>();
    }
    chain_ = std::make_unique<KeyStoreChain>(keyring_, *file_);
}

UserKeyStore::~UserKeyStore() = default;

}  // namespace stashfolio::platform
