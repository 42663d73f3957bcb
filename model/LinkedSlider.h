#pragma once
// What a filter tells the fader linked to it. The fader lives in the UI layer and
// implements this; the model never sees the widget itself.

class LinkedSlider {
public:
    virtual ~LinkedSlider() = default;
    // A crossover filter's new frequency in Hz.
    virtual void SetFrequency(int hz) = 0;
    // A band's new gain index (0..400, 200 = 0 dB).
    virtual void SetValue(int value) = 0;
};
