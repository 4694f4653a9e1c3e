// The update check against a local HTTP server: what it sends, which answers show the notice, and
// that the window's loop keeps running while the service is slow.
#include <QElapsedTimer>
#include <QLabel>
#include <QTabBar>
#include <QTabWidget>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <optional>

#include "ui/main_window.h"
#include "ui/update_check.h"
#include "ui/ui_test_support.h"

namespace gw::test {
namespace {

// Answers every request with `body` (or never, when `silent`), and keeps the last request it read.
class LocalService : public QObject {
public:
    // The server listens on localhost at port 0, so the system picks a free port that url() reads
    // back with serverPort(); each LocalService in a loop of cases gets its own port.
    LocalService(QByteArray body, bool silent) : body_(std::move(body)), silent_(silent) {
        server_.listen(QHostAddress::LocalHost, 0);
        QObject::connect(&server_, &QTcpServer::newConnection, this, [this] {
            QTcpSocket* socket = server_.nextPendingConnection();
            // readyRead can fire more than once for one request, so the bytes are appended to
            // request, and no reply goes out until the headers have ended and the whole body has
            // arrived.
            QObject::connect(socket, &QTcpSocket::readyRead, this, [this, socket] {
                request += socket->readAll();
                const qsizetype headerEnd = request.indexOf("\r\n\r\n");
                // A silent service still collects the request but never answers, so the client is
                // left to run into its own timeout.
                if (headerEnd < 0 || silent_) return;
                // The header is searched in a lowered copy, so any capitalisation of
                // Content-Length matches.
                const qsizetype lengthAt = request.toLower().indexOf("content-length:");
                // The offset of 15 is the length of "content-length:", so the value runs from just
                // after the colon to the next CRLF; "Content-Length: 42\r\n" gives " 42", trimmed
                // to 42.
                const int length = request.mid(lengthAt + 15, request.indexOf("\r\n", lengthAt) - lengthAt - 15).trimmed().toInt();
                // With the blank line at index 100 and a 42-byte body, the reply waits until the
                // buffer holds 100 + 4 + 42 = 146 bytes.
                if (request.size() < headerEnd + 4 + length) return;
                // The body is kept apart from the headers so tests can compare the JSON exactly.
                requestBody = request.mid(headerEnd + 4, length);
                // Connection: close and disconnectFromHost end the exchange after this one reply,
                // so the client sees the response as complete.
                socket->write("HTTP/1.1 200 OK\r\nContent-Type: application/json\r\nContent-Length: " +
                              QByteArray::number(body_.size()) + "\r\nConnection: close\r\n\r\n" + body_);
                socket->disconnectFromHost();
            });
        });
    }
    QString url() const { return QStringLiteral("http://127.0.0.1:%1/api").arg(server_.serverPort()); }

    QByteArray request;
    QByteArray requestBody;

private:
    QTcpServer server_;
    QByteArray body_;
    bool silent_;
};

// shown records the newerRelease signal, finished records the finished signal, and loopTicks
// counts how often the event loop ran a 50 ms timer during the check.
struct Outcome {
    bool shown = false;
    bool finished = false;
    int loopTicks = 0;
};

// The check runs against endpoint with a version callback that returns "7D". The event loop is
// turned in 20 ms waits until finished fires or waitMs has passed, so a check that never finishes
// ends the wait instead of hanging the test.
Outcome runCheck(const QString& endpoint, int waitMs = 8000) {
    UpdateService service{endpoint, QStringLiteral("https://example.invalid/"), QStringLiteral("key"),
                          QStringLiteral("s3cr\u00e9t")};
    UpdateCheck check(service, [] { return std::string("7D"); }, nullptr);
    Outcome outcome;
    QObject::connect(&check, &UpdateCheck::newerRelease, [&outcome] { outcome.shown = true; });
    QObject::connect(&check, &UpdateCheck::finished, [&outcome] { outcome.finished = true; });
    QTimer loopProbe;
    // The probe timer fires only while the event loop runs, so a check that blocked the loop would
    // leave loopTicks near zero.
    QObject::connect(&loopProbe, &QTimer::timeout, [&outcome] { ++outcome.loopTicks; });
    loopProbe.start(50);
    check.start();
    QElapsedTimer clock;
    clock.start();
    while (!outcome.finished && clock.elapsed() < waitMs) QTest::qWait(20);
    return outcome;
}

TEST(UpdateCheck, TheRequestCarriesTheReleasesAndTheEscapedCredentialLast) {
    const QByteArray body = updateRequestBody("7D", {QString(), QString(), QStringLiteral("key"), QStringLiteral("a\u00e9\n")});
    EXPECT_EQ(body, QByteArray(R"({"klic":"check","ver":"2210","lfsver":"7D","key":"a\u00e9\u000a"})"));
}

TEST(UpdateCheck, OnlyANewerReleaseShowsTheNotice) {
    application();
    struct Case {
        QByteArray reply;
        bool shown;
    };
    // Only a numeric latest above the version sent shows the notice: 2211 does, 2210 does not, and
    // a quoted number, an HTML page or a missing field finish without it.
    const Case cases[] = {
        {R"({"latest":2210})", false},
        {R"({"latest":2211})", true},
        {"<html>garbage</html>", false},
        {R"({"latest":"2300"})", false},
        {R"({"other":1})", false},
    };
    for (const Case& c : cases) {
        LocalService service(c.reply, false);
        const Outcome outcome = runCheck(service.url());
        EXPECT_TRUE(outcome.finished) << c.reply.constData();
        EXPECT_EQ(outcome.shown, c.shown) << c.reply.constData();
        // Each case also checks that the request went out as a POST to the endpoint's path.
        EXPECT_TRUE(service.request.startsWith("POST /api ")) << c.reply.constData();
        EXPECT_TRUE(service.requestBody.startsWith(R"({"klic":"check","ver":"2210","lfsver":"7D")"));
    }
}

TEST(UpdateCheck, ASilentServiceTimesOutWhileTheLoopKeepsRunning) {
    application();
    LocalService service("", true);
    const Outcome outcome = runCheck(service.url(), 12000);
    EXPECT_TRUE(outcome.finished);
    EXPECT_FALSE(outcome.shown);
    // About a second of delay and five of waiting, with the loop turning all along.
    EXPECT_GT(outcome.loopTicks, 60);
}

TEST(UpdateCheck, TheNoticeIsHiddenUntilShownAndSitsRightOfTheTabs) {
    application();
    FakeWindowModel model;
    MainWindow window(model, {});
    window.show();
    QLabel* notice = window.updateLabel();
    EXPECT_EQ(notice->objectName(), "lUpdate");
    EXPECT_FALSE(notice->isVisible());
    window.showUpdateNotice(QStringLiteral("https://example.invalid/"));
    EXPECT_TRUE(notice->isVisible());
    // The notice has to start right of the last tab's rectangle and end within the tab widget, and
    // be at least as tall as its wrapped text needs, so nothing is clipped.
    const QRect lastTab = window.pages()->tabBar()->tabRect(window.pages()->count() - 1);
    EXPECT_GT(notice->geometry().left(), lastTab.right());
    EXPECT_LE(notice->geometry().right(), window.pages()->width());
    EXPECT_GE(notice->height(), notice->heightForWidth(notice->width()));
}

TEST(UpdateCheck, WithoutAnEndpointNothingIsSent) {
    application();
    // An empty endpoint still has to emit finished, so the short wait only guards against a hang.
    const Outcome outcome = runCheck(QString(), 3000);
    EXPECT_TRUE(outcome.finished);
    EXPECT_FALSE(outcome.shown);
}

}  // namespace
}  // namespace gw::test
