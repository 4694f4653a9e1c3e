/*
 * Asks an update service named in a settings file whether a release newer than kReleaseNumber
 * exists. readUpdateService takes endpoint, homepage and credential from the settings' update
 * section; updateRequestBody writes the JSON request by hand; latestRelease reads the "latest"
 * number from the reply. UpdateCheck waits kUpdateCheckDelayMs after start, posts one request,
 * caps the reply at kUpdateReplyLimit bytes and emits newerRelease when the reply names a higher
 * number. finished is emitted when the check ends, whether or not an answer came.
 */
#include "ui/update_check.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QSslConfiguration>
#include <QTimer>

#include <cmath>

#include "files/ini_file.h"

namespace gw {
namespace {

void appendJsonString(QByteArray& out, const QString& text) {
    out += '"';
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        if (u == '"' || u == '\\') {
            out += '\\';
            out += static_cast<char>(u);
        } else if (u < 32 || u > 127) {
            out += QStringLiteral("\\u%1").arg(static_cast<unsigned>(u), 4, 16, QLatin1Char('0')).toLatin1();
        } else {
            out += static_cast<char>(u);
        }
    }
    out += '"';
}

// A size above 1 means a pair already follows the opening "{", so a comma goes before every pair
// but the first; out must start with "{".
void appendPair(QByteArray& out, const QString& key, const QString& value) {
    if (out.size() > 1) out += ',';
    appendJsonString(out, key);
    out += ':';
    appendJsonString(out, value);
}

}  // namespace

// An empty path, or an open call that returns true, leaves every field at its default.
UpdateService readUpdateService(const std::filesystem::path& settingsFile) {
    UpdateService service;
    if (settingsFile.empty()) return service;
    IniFile ini;
    if (ini.open(settingsFile)) return service;
    auto read = [&ini](std::string_view key) {
        // A missing key reads as an empty string.
        return QString::fromStdString(ini.read(kUpdateSection, key).value_or(std::string()));
    };
    service.endpoint = read("Endpoint");
    service.homepage = read("Homepage");
    service.credentialName = read("CredentialName");
    service.credential = read("Credential");
    return service;
}

// Without a credential name this gives
// {"klic":"check","ver":"<kReleaseNumber>","lfsver":"<code>"}, with ver sent as a string. The
// credential pair is added only when its name is set, even if the value is empty.
QByteArray updateRequestBody(std::string_view releaseCode, const UpdateService& service) {
    QByteArray body = "{";
    appendPair(body, QStringLiteral("klic"), QStringLiteral("check"));
    appendPair(body, QStringLiteral("ver"), QString::number(kReleaseNumber));
    appendPair(body, QStringLiteral("lfsver"),
               QString::fromUtf8(releaseCode.data(), static_cast<qsizetype>(releaseCode.size())));
    if (!service.credentialName.isEmpty()) appendPair(body, service.credentialName, service.credential);
    body += '}';
    return body;
}

std::optional<long long> latestRelease(const QByteArray& reply) {
    QJsonParseError error{};
    const QJsonDocument document = QJsonDocument::fromJson(reply, &error);
    if (error.error != QJsonParseError::NoError || !document.isObject()) return std::nullopt;
    const QJsonValue latest = document.object().value(QStringLiteral("latest"));
    if (!latest.isDouble()) return std::nullopt;
    const double number = latest.toDouble();
    // This rejects NaN, infinities, fractions and magnitudes above 1e15, so the cast below is
    // exact: 42.0 gives 42, while 42.5 or the string "42" give nothing.
    if (!std::isfinite(number) || std::floor(number) != number || std::fabs(number) > 1e15) return std::nullopt;
    return static_cast<long long>(number);
}

UpdateCheck::UpdateCheck(UpdateService service, std::function<std::string()> releaseCode, QObject* parent)
    : QObject(parent), service_(std::move(service)), releaseCode_(std::move(releaseCode)), tCheckAPI_(new QTimer(this)) {
    tCheckAPI_->setObjectName(QStringLiteral("tCheckAPI"));
    tCheckAPI_->setInterval(kUpdateCheckDelayMs);
    connect(tCheckAPI_, &QTimer::timeout, this, &UpdateCheck::check);
}

// Only arms the timer; check runs at its first timeout.
void UpdateCheck::start() { tCheckAPI_->start(); }

void UpdateCheck::check() {
    // Stopped first so the repeating timer gives one check for each start.
    tCheckAPI_->stop();
    const QUrl url(service_.endpoint);
    if (service_.endpoint.isEmpty() || !url.isValid()) {
        Q_EMIT finished();
        return;
    }
    network_ = new QNetworkAccessManager(this);
    QNetworkRequest request(url);
    request.setHeader(QNetworkRequest::ContentTypeHeader, QStringLiteral("application/json"));
    // One limit for connecting, sending and waiting for the answer.
    request.setTransferTimeout(kUpdateTimeoutMs);
    if (url.scheme() == QLatin1String("https")) {
        QSslConfiguration tls = QSslConfiguration::defaultConfiguration();
        tls.setProtocol(QSsl::TlsV1_2OrLater);
        request.setSslConfiguration(tls);
    }
    QNetworkReply* reply = network_->post(request, updateRequestBody(releaseCode_ ? releaseCode_() : std::string(), service_));
    // Shared by both lambdas, so it lives as long as either connection.
    auto received = std::make_shared<QByteArray>();
    connect(reply, &QNetworkReply::readyRead, this, [reply, received] {
        // Reads at most one byte past the limit, which is enough to detect an oversized reply:
        // with a limit of 1000 and 990 bytes held, it reads up to 11, and reaching 1001 aborts.
        const QByteArray part = reply->read(kUpdateReplyLimit + 1 - received->size());
        received->append(part);
        if (received->size() > kUpdateReplyLimit) reply->abort();
    });
    connect(reply, &QNetworkReply::finished, this, [this, reply, received] {
        // This uses deleteLater because the reply is still inside its own signal.
        reply->deleteLater();
        // An aborted reply reports an error, so nothing is parsed. Bytes left after the last
        // readyRead are read here under the same cap.
        if (reply->error() == QNetworkReply::NoError && received->size() <= kUpdateReplyLimit) {
            received->append(reply->read(kUpdateReplyLimit + 1 - received->size()));
            const std::optional<long long> latest =
                received->size() <= kUpdateReplyLimit ? latestRelease(*received) : std::nullopt;
            // Only a strictly higher number counts as newer.
            if (latest && *latest > kReleaseNumber) Q_EMIT newerRelease();
        }
        Q_EMIT finished();
    });
}

}  // namespace gw
