#pragma once
// The output container of the data set: twelve CKTV_OutData, created with the data
// set and owned by it.

#include "model/ChannelRoute.h"
#include "model/KTV_OutData.h"

class CKTV_OutRoute : public ChannelRoute<CKTV_OutData> {
public:
    static constexpr int kOutputs = 12;

    CKTV_OutRoute();
    ~CKTV_OutRoute();

    void CreateOutputs();
};
