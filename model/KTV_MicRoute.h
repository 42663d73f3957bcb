#pragma once
// The microphone container of the data set: one CMIC_InData, created with the data
// set and owned by it.

#include "model/ChannelRoute.h"
#include "model/MIC_InData.h"

class CKTV_MicRoute : public ChannelRoute<CMIC_InData> {
public:
    static constexpr int kInputs = 1;

    CKTV_MicRoute();
    ~CKTV_MicRoute();

    void CreateInputs();
};
