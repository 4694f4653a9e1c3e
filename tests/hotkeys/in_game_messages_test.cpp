/*
 * Tests how the messenger shows text in the game. chatShortcutText turns a message into the fixed
 * 63-byte chat shortcut text: a prefix plus the message in the game's code page, cut to fit or
 * padded with zeros. In the fixture, showGameMessage writes that slot, sends Control+F12 to the
 * game's window and, on the manual clock, puts the earlier slot text back 100 ms later. With an
 * InSim client connected, messages go out as packets, and the slot, the chord and the window
 * lookup are all skipped.
 */
#include "hotkeys/in_game_messages.h"

#include "platform/fake/fake_game_windows.h"
#include "platform/fake/fake_tcp.h"
#include "support/insim_host_packets.h"
#include "support/game_image.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace gw {
namespace {

using Bytes = std::vector<std::uint8_t>;

// The pid lambda returns this process id until a test assigns `pid`, and the fake window list maps
// it to kGameWindow.
constexpr ProcessId kGamePid = 4242;
constexpr WindowId kGameWindow = 0x3A00007;

class Messages : public ::testing::Test {
protected:
    // layOutSites gives the map a ChatShortcutSlot, which is dereferenced here, so the fixture
    // needs a release whose map has that entry. The game window is both registered for kGamePid
    // and in front, the state the messenger needs before it sends.
    Messages() {
        testing::layOutSites(session);
        windows.windows[kGamePid] = kGameWindow;
        windows.foreground = kGameWindow;
        slot = *session.map().ChatShortcutSlot;
    }
    // Reads the whole slot as raw bytes, zeros included, so the comparisons also check the
    // padding.
    std::string slotText() const {
        const Bytes bytes = session.image.peek(slot, kChatShortcutLength);
        return std::string(bytes.begin(), bytes.end());
    }

    testing::FakeSession session{builtInRelease("6T")};
    FakeGameWindows windows;
    ManualClock clock;
    ProcessId pid = kGamePid;
    // Members initialise in declaration order, so session, windows, clock and pid exist before
    // this line. The lambda reads `pid` at each call, which lets a test switch the game process
    // partway through.
    InGameMessages messages{session, windows, clock, [this] { return pid; }};
    GameAddress slot = 0;
};

// Sixty characters after the prefix overflow the 63-byte slot, so the text keeps only 63 minus the
// prefix length x's and the rest is dropped.
TEST(ChatShortcutText, SixtyCharactersAreCutToTheSlot) {
    const std::string text(60, 'x');
    const auto slot = chatShortcutText(text);
    const std::string expected = std::string(kGameMessagePrefix) + std::string(63 - kGameMessagePrefix.size(), 'x');
    EXPECT_EQ(std::string(slot.begin(), slot.end()), expected);
}

// The one character follows the prefix; every byte after it up to 63 must be zero.
TEST(ChatShortcutText, OneCharacterIsFilledWithZeros) {
    const auto slot = chatShortcutText("5");
    std::string expected = "/echo ^3Gearwick:^2 5";
    expected.resize(63, '\0');
    EXPECT_EQ(std::string(slot.begin(), slot.end()), expected);
}

// Each character takes one byte in the slot: G and r sit at the prefix offset and one past it, so
// the UTF-8 two-byte ü lands as a single byte at prefix+2.
TEST(ChatShortcutText, TextGoesInTheGamesCodePage) {
    const auto slot = chatShortcutText("Grüße");
    EXPECT_EQ(slot[kGameMessagePrefix.size() + 2], 0xFC);  // ü in code page 1252
    EXPECT_EQ(slot[kGameMessagePrefix.size() + 3], 0xDF);  // ß
}

// The four key events go in one send, in press and release order. The window is looked up once,
// for kGamePid.
TEST_F(Messages, WritesTheSlotSendsTheChordAndClearsAfter100ms) {
    messages.showGameMessage("Saved position 3");
    std::string expected = "/echo ^3Gearwick:^2 Saved position 3";
    expected.resize(63, '\0');
    EXPECT_EQ(slotText(), expected);
    ASSERT_EQ(windows.sent.size(), 1U);
    EXPECT_EQ(windows.sent[0], (std::vector<KeyInput>{{VirtualKey::Control, false},
                                                      {VirtualKey::F12, false},
                                                      {VirtualKey::F12, true},
                                                      {VirtualKey::Control, true}}));
    EXPECT_EQ(windows.lookups, (std::vector<ProcessId>{kGamePid}));

    // At 99 ms the message is still in the slot; one more millisecond reaches the 100 ms deadline
    // exactly, and the slot returns to the zeros it held before.
    clock.advance(Milliseconds(99));
    EXPECT_EQ(slotText(), expected);
    clock.advance(Milliseconds(1));
    EXPECT_EQ(slotText(), std::string(63, '\0'));
}

// Trace: message 1 at 0 ms saves "/me waves"; message 2 at 50 ms overwrites the slot. At 100 ms
// the first timer already restores the player's text, and at 150 ms the second timer also restores
// it, so message 2 saved the player's text rather than message 1's.
TEST_F(Messages, ThePlayersOwnShortcutComesBackAfterEveryMessage) {
    std::string own = "/me waves";
    own.resize(63, '\0');
    session.image.poke(slot, Bytes(own.begin(), own.end()));
    messages.showGameMessage("Saved position 1");
    clock.advance(Milliseconds(50));
    messages.showGameMessage("Saved position 2");  // while the first is still in the slot
    clock.advance(Milliseconds(50));
    EXPECT_EQ(slotText(), own) << "the first message's time is up";
    clock.advance(Milliseconds(50));
    EXPECT_EQ(slotText(), own);

    // The player changed it in the game meanwhile; and another game run starts with what it holds.
    std::string changed = "/say gg";
    changed.resize(63, '\0');
    // Because the restore below gives "/say gg" and not "/me waves", the slot's own text is read
    // again for each message rather than kept from earlier ones.
    session.image.poke(slot, Bytes(changed.begin(), changed.end()));
    messages.showGameMessage("Loaded position 1");
    clock.advance(Milliseconds(100));
    EXPECT_EQ(slotText(), changed);
    // A new process whose slot is all zeros gets zeros back, so nothing saved from the previous
    // process carries over.
    pid = kGamePid + 1;
    windows.windows[pid] = kGameWindow;
    session.image.poke(slot, Bytes(63, 0));
    messages.showGameMessage("Loaded position 1");
    clock.advance(Milliseconds(100));
    EXPECT_EQ(slotText(), std::string(63, '\0'));
}

// None of the four calls may write the image, send keys or leave a timer pending: an empty text,
// another window in front, no game process, and a process missing from the window list.
TEST_F(Messages, DroppedWithoutAGameWindowInFront) {
    messages.showGameMessage("");
    windows.foreground = 0x500001;  // our own window
    messages.showGameMessage("Use only on track.");
    windows.foreground = kGameWindow;
    pid = 0;  // no game found since start
    messages.showGameMessage("Use only on track.");
    pid = 999;  // a process without a window
    messages.showGameMessage("Use only on track.");
    EXPECT_TRUE(session.image.writes().empty());
    EXPECT_TRUE(windows.sent.empty());
    EXPECT_EQ(clock.pendingCount(), 0U);
}

// Masking off the low 12 bits unmaps the whole 4 KiB page holding the slot, so the slot write
// fails and neither the chord nor a restore timer may follow.
TEST_F(Messages, AFailedSlotWriteSendsNoChord) {
    // The chord would make the game say whatever the player's own shortcut holds.
    session.image.unmap(slot & ~0xFFFU);
    messages.showGameMessage("Warming tyres...");
    EXPECT_TRUE(windows.sent.empty());
    EXPECT_EQ(clock.pendingCount(), 0U);
}

// The caption function runs when the delay expires, not when the message is scheduled, so the
// value changed afterwards is the one shown. The 33 bytes cover the prefix and the caption and
// skip the zero padding.
TEST_F(Messages, LaterMessageReadsTheCaptionWhenDue) {
    std::string caption = "Max HP: 0";
    messages.showGameMessageLater(Milliseconds(1000), [&] { return caption; });
    caption = "Max HP: 182.5";
    clock.advance(Milliseconds(1000));
    EXPECT_EQ(slotText().substr(0, 33), "/echo ^3Gearwick:^2 Max HP: 182.5");
}

// With the game's InSim connected a message is an IS_MSL: no slot, no chord, no window in front; without
// it the chord is the fallback again.
TEST_F(Messages, GoThroughInSimWhileItIsConnected) {
    // The first tick connects; the version packet pushed back and a second tick complete the
    // handshake, after which the messenger reports it sends through InSim.
    FakeTcpConnector connector;
    InSimClient inSim(connector, clock);
    inSim.setPort(29999);
    messages.setInSim(&inSim);
    inSim.tick(true, std::nullopt);
    connector.last()->push(testing::versionPacket("0.8C", "S3", 10));
    inSim.tick(true, std::nullopt);
    ASSERT_TRUE(messages.throughInSim());
    windows.foreground = 0x500001;  // another window in front changes nothing now
    // Bytes sent before this point belong to the handshake; only what comes after is split into
    // message packets.
    const std::size_t before = connector.last()->sent.size();
    messages.showGameMessage("Saved position 3");
    messages.showGameMessageLater(Milliseconds(1000), [] { return std::string("Max HP: 182.5"); });
    clock.advance(Milliseconds(1000));
    const auto packets = testing::splitPackets(
        Bytes(connector.last()->sent.begin() + static_cast<std::ptrdiff_t>(before), connector.last()->sent.end()),
        insim::Framing::Quarters);
    ASSERT_EQ(packets.size(), 2U);
    EXPECT_EQ(packets[0][1], 40);
    // The text starts at byte 4 and is read up to its terminating zero; unlike the slot text it
    // has no "/echo " part.
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(packets[0].data() + 4)), "^3Gearwick:^2 Saved position 3");
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(packets[1].data() + 4)), "^3Gearwick:^2 Max HP: 182.5");
    EXPECT_TRUE(session.image.writes().empty()) << "the player's shortcut is left alone";
    EXPECT_TRUE(windows.sent.empty());
    EXPECT_TRUE(windows.lookups.empty());

    // Once the peer closes and a tick sees it, the messenger falls back to slot and chord, so the
    // game window must be in front again.
    connector.last()->closedByPeer = true;
    inSim.tick(true, std::nullopt);
    EXPECT_FALSE(messages.throughInSim());
    windows.foreground = kGameWindow;
    messages.showGameMessage("Saved position 4");
    EXPECT_EQ(windows.sent.size(), 1U) << "the chord again";
}

// A text in the default code page gets no switch, while Cyrillic input is converted to one byte
// per character and led by "^C". Worked: 100 x's fit the 111-character InSim limit, but not the
// shorter default limit of the slot.
TEST(InSimMessageText, TheCodePageSwitchLeadsATextOfAnotherCodePage) {
    EXPECT_EQ(inSimMessageText("ok"), "^3Gearwick:^2 ok");
    EXPECT_EQ(inSimMessageText("\xD0\x98", CodePage::Cyrillic), "^C^3Gearwick:^2 \xC8");
    EXPECT_FALSE(gameMessageRefusal(std::string(100, 'x'), kDefaultCodePage, kInSimMessageTextLength));
    EXPECT_TRUE(gameMessageRefusal(std::string(100, 'x')));
    EXPECT_EQ(*gameMessageRefusal(std::string(112, 'x'), kDefaultCodePage, kInSimMessageTextLength),
              "the text is 112 characters long; 111 fit in an InSim message");
}

}  // namespace
}  // namespace gw
