// Switching the game's OutGauge and OutSim streams on and off. The InSim connection does it (IS_SMALL
// SSG and SSP, to the UDP port its IS_ISI named); the live-data side only asks, through this interface.
#pragma once

namespace gw {

class LiveStreamSwitch {
public:
    virtual ~LiveStreamSwitch() = default;
    // Asks the game to send OutSim every `hundredths` of a second, 0 to stop it. False when the request
    // could not be sent (no InSim connection): it is asked again later.
    virtual bool requestOutSim(unsigned hundredths) = 0;
    virtual bool requestOutGauge(unsigned hundredths) = 0;
};

}  // namespace gw
