// The one look for a newer release of the program, about a second after start: a small JSON POST
// to the update service named in the settings file, answered by "latest". The window never waits on
// it, and any failure leaves the notice hidden without a word.
#pragma once

#include <QByteArray>
#include <QObject>
#include <QString>

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

class QNetworkAccessManager;
class QTimer;

namespace gw {

inline constexpr int kReleaseNumber = 2210;
inline constexpr int kUpdateCheckDelayMs = 1000;
inline constexpr int kUpdateTimeoutMs = 5000;
// A reply longer than this is no answer of the service.
inline constexpr qint64 kUpdateReplyLimit = 64 * 1024;
inline constexpr std::string_view kUpdateSection = "update";

// From the settings file's "update" section; nothing is built in. No endpoint: no request at all.
struct UpdateService {
    QString endpoint;        // "Endpoint"
    QString homepage;        // "Homepage"
    QString credentialName;  // "CredentialName": the JSON key the service expects its credential under
    QString credential;      // "Credential"
};
UpdateService readUpdateService(const std::filesystem::path& settingsFile);

// {"klic":"check","ver":"2210","lfsver":<release code>[,<credential name>:<credential>]} with every
// character below 32 or above 127 written as a \u escape.
QByteArray updateRequestBody(std::string_view releaseCode, const UpdateService& service);
// The integer at "latest", or nothing for anything else.
std::optional<long long> latestRelease(const QByteArray& reply);

class UpdateCheck : public QObject {
    Q_OBJECT
public:
    // `releaseCode` is asked when the check runs (the game may have been recognised by then).
    UpdateCheck(UpdateService service, std::function<std::string()> releaseCode, QObject* parent);

    // Arms `tCheckAPI`; the check runs on its first tick only.
    void start();
    const UpdateService& service() const { return service_; }

Q_SIGNALS:
    // "latest" was above this release.
    void newerRelease();
    // The check is over, whatever its outcome.
    void finished();

private:
    void check();

    UpdateService service_;
    std::function<std::string()> releaseCode_;
    QTimer* tCheckAPI_;
    QNetworkAccessManager* network_ = nullptr;
};

}  // namespace gw
