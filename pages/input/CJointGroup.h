#pragma once
// One group of the link-group editor: which of outputs 1..8 belong to it, and the
// text the editor keeps with it.

#include <QString>

#include <array>

class CJointGroup {
public:
    static constexpr int kChannels = 8;

    void Clear()
    {
        m_flags.fill(0);
        m_text.clear();
    }
    void Add(int channel)
    {
        if (channel >= 0 && channel < kChannels)
            m_flags[static_cast<std::size_t>(channel)] = 1;
    }
    int Has(int channel) const
    {
        if (channel < 0 || channel >= kChannels)
            return 0;
        return m_flags[static_cast<std::size_t>(channel)];
    }
    bool IsEmpty() const
    {
        for (int f : m_flags)
            if (f != 0)
                return false;
        return true;
    }
    // The lowest member, -1 when the group is empty.
    int First() const
    {
        for (int c = 0; c < kChannels; ++c)
            if (m_flags[static_cast<std::size_t>(c)] != 0)
                return c;
        return -1;
    }
    // Members as a link mask (bit c = output c+1).
    int Mask() const
    {
        int m = 0;
        for (int c = 0; c < kChannels; ++c)
            if (m_flags[static_cast<std::size_t>(c)] != 0)
                m |= 1 << c;
        return m;
    }
    void SetText(const QString& t) { m_text = t; }
    const QString& Text() const { return m_text; }

private:
    std::array<int, kChannels> m_flags {};
    QString m_text;
};
