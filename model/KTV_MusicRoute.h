#pragma once
// The music-input container of the data set: four CMusic_InData, created with the data
// set and owned by it.

#include "model/ChannelRoute.h"
#include "model/Music_InData.h"

class CKTV_MusicRoute : public ChannelRoute<CMusic_InData> {
public:
    static constexpr int kInputs = 4;

    CKTV_MusicRoute();
    ~CKTV_MusicRoute();

    void CreateInputs();
};
