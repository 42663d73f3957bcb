#pragma once
// The limiter transfer graph as the advanced settings dialog drives it: it shows
// one output's limiter and is told when the threshold changed elsewhere. The
// graph's own widget lives with the output dialogs; the dialog works without one.

class AdvLimiterGraph {
public:
    virtual ~AdvLimiterGraph() = default;
    virtual void SetChannel(int output) = 0;
    virtual void RefreshFromChannel() = 0;
};
