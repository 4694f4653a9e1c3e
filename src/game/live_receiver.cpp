/*
 * drain pulls at most kDatagramsPerDrain datagrams from the socket and decodes each with
 * decodeLiveDatagram under the set OutSim options. It keeps the newest packet of each stream,
 * stamped with the clock's time, and the fresh accessors judge that stamp against the clock.
 * Stream requests are state of their own: wanted_ holds what is needed, sentOutSim_ and
 * sentOutGauge_ what the game was last asked. keepStreams sends only where these differ.
 */
#include "game/live_receiver.h"

#include <array>
#include <utility>

namespace gw {

LiveReceiver::LiveReceiver(std::unique_ptr<UdpSocket> socket, const Clock& clock, std::string socketProblem)
    : socket_(std::move(socket)), clock_(clock), socketProblem_(std::move(socketProblem)) {}

std::unique_ptr<LiveReceiver> LiveReceiver::open(std::uint16_t port, const Clock& clock) {
    UdpOpenResult opened = openUdpSocket(port);
    // The fallback runs only when a nonzero port failed. Its error, not the first one, becomes the
    // socket problem, and if it fails too the receiver holds no socket.
    if (!opened.socket && port != 0) opened = openUdpSocket(0);
    return std::make_unique<LiveReceiver>(std::move(opened.socket), clock, std::move(opened.error));
}

void LiveReceiver::rebind(std::uint16_t port) {
    socket_.reset();
    UdpOpenResult opened = openUdpSocket(port);
    if (!opened.socket && port != 0) opened = openUdpSocket(0);
    socket_ = std::move(opened.socket);
    socketProblem_ = std::move(opened.error);
}

std::uint16_t LiveReceiver::port() const { return socket_ ? socket_->port() : 0; }

void LiveReceiver::drain() {
    if (!socket_) return;
    // One byte more than the largest datagram, so one too large shows by its size.
    std::array<std::uint8_t, kLiveDatagramLimit + 1> buffer{};
    for (std::size_t taken = 0; taken < kDatagramsPerDrain; ++taken) {
        const Received received = socket_->receive(buffer);
        if (received.status == ReceiveStatus::Empty) return;
        if (received.status == ReceiveStatus::Failed) {
            ++counts_.socketErrors;
            return;
        }
        // Only the game on this machine sends live data; anything else may be anyone's.
        if (received.from.address != kLoopbackAddress) {
            ++counts_.otherSender;
            continue;
        }
        // A datagram longer than the buffer is counted as a wrong size without decoding.
        if (received.truncated()) {
            ++counts_.wrongSize;
            continue;
        }
        const std::span<const std::uint8_t> bytes(buffer.data(), received.size);
        LiveDatagram datagram = decodeLiveDatagram(bytes, outSimOpts_);
        const auto now = clock_.now();
        if (auto* gauge = std::get_if<OutGaugePacket>(&datagram)) {
            ++counts_.outGauge;
            // Each accepted packet replaces the one kept before it.
            outGauge_ = Arrived<OutGaugePacket>{std::move(*gauge), now};
        } else if (auto* sim = std::get_if<OutSimPacket>(&datagram)) {
            ++counts_.outSim;
            outSim_ = Arrived<OutSimPacket>{std::move(*sim), now};
        } else {
            switch (std::get<DatagramRefusal>(datagram)) {
                case DatagramRefusal::WrongSize: ++counts_.wrongSize; break;
                case DatagramRefusal::NotFinite: ++counts_.notFinite; break;
                case DatagramRefusal::AmbiguousLayout: ++counts_.ambiguous; break;
            }
        }
    }
}

// Inclusive: a packet that arrived at 5.000 s is still fresh at 6.000 s and stale at 6.001 s.
bool LiveReceiver::fresh(std::chrono::nanoseconds at) const { return clock_.now() - at <= kLiveDataStaleAfter; }

const OutSimPacket* LiveReceiver::freshOutSim() const {
    return outSim_ && fresh(outSim_->at) ? &outSim_->packet : nullptr;
}

const OutGaugePacket* LiveReceiver::freshOutGauge() const {
    return outGauge_ && fresh(outGauge_->at) ? &outGauge_->packet : nullptr;
}

void LiveReceiver::forget() {
    outSim_.reset();
    outGauge_.reset();
}

void LiveReceiver::setStreamSwitch(LiveStreamSwitch* streamSwitch) {
    // Calling streamsForgotten here makes a new switch get the wanted requests at once.
    switch_ = streamSwitch;
    streamsForgotten();
}

void LiveReceiver::wantStreams(bool wanted, unsigned hundredths) {
    // 0 stands for off, so a wanted rate of 0 becomes 1.
    wanted_ = wanted ? (hundredths < 1 ? 1 : hundredths) : 0;
    keepStreams();
}

void LiveReceiver::keepStreams() {
    if (!switch_) return;
    // A game that was never asked needs no "off".
    if (sentOutSim_ != wanted_ && !(wanted_ == 0 && !sentOutSim_)) {
        // A refused request leaves sentOutSim_ as it was, so the next tick tries again; sent 5 and
        // now wanted 0 sends an off request.
        if (switch_->requestOutSim(wanted_)) sentOutSim_ = wanted_;
    }
    if (sentOutGauge_ != wanted_ && !(wanted_ == 0 && !sentOutGauge_)) {
        if (switch_->requestOutGauge(wanted_)) sentOutGauge_ = wanted_;
    }
}

void LiveReceiver::streamsForgotten() {
    // Nothing counts as sent any more, so keepStreams resends a wanted rate and sends nothing when
    // none is wanted.
    sentOutSim_.reset();
    sentOutGauge_.reset();
    keepStreams();
}

}  // namespace gw
