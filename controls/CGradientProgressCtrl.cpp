#include "controls/CGradientProgressCtrl.h"

#include "controls/SystemColours.h"

#include <QPainter>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <unordered_set>

namespace {

// Band count when start and end are both black (no component to step through).
constexpr int kBandsForBlack = 255;
constexpr int kBackgroundMargin = 2;

int channel(double v)
{
    return std::clamp(static_cast<int>(v), 0, 255);
}

// Every bar that exists, so a stale pointer can be told from a live one. A bar
// leaves the set in its destructor, under the same lock PostPos holds.
std::mutex g_liveBarsMutex;
std::unordered_set<const void*>& liveBars()
{
    static std::unordered_set<const void*> bars;
    return bars;
}

} // namespace

void CGradientProgressPort::SetPos(int pos)
{
    // The lock keeps the bar alive while the position is handed over: the bar's
    // destructor detaches under the same lock.
    std::lock_guard lock(m_mutex);
    if (m_bar)
        m_bar->SetPos(pos);
}

bool CGradientProgressPort::Attached() const
{
    std::lock_guard lock(m_mutex);
    return m_bar != nullptr;
}

void CGradientProgressPort::Detach()
{
    std::lock_guard lock(m_mutex);
    m_bar = nullptr;
}

CGradientProgressCtrl::CGradientProgressCtrl(QWidget* parent)
    : QWidget(parent)
    , m_background(sysc::buttonFace())
    , m_port(new CGradientProgressPort(this))
{
    setAttribute(Qt::WA_OpaquePaintEvent);
    std::lock_guard lock(g_liveBarsMutex);
    liveBars().insert(this);
}

CGradientProgressCtrl::~CGradientProgressCtrl()
{
    {
        std::lock_guard lock(g_liveBarsMutex);
        liveBars().erase(this);
    }
    m_port->Detach();
}

bool CGradientProgressCtrl::PostPos(const void* bar, int pos)
{
    std::lock_guard lock(g_liveBarsMutex);
    if (!bar || liveBars().count(bar) == 0)
        return false;
    const_cast<CGradientProgressCtrl*>(static_cast<const CGradientProgressCtrl*>(bar))->SetPos(pos);
    return true;
}

void CGradientProgressCtrl::SetRange(int lower, int upper)
{
    m_lower = lower;
    m_upper = upper;
    m_pos = lower;
    update();
}

void CGradientProgressCtrl::SetStep(int step)
{
    m_step = step;
}

void CGradientProgressCtrl::StepIt()
{
    m_pos = m_pos.load() + m_step;
    update();
}

void CGradientProgressCtrl::SetShowPercent(bool on)
{
    m_showPercent = on;
    update();
}

void CGradientProgressCtrl::SetBackgroundColor(const QColor& colour)
{
    m_background = colour;
    update();
}

void CGradientProgressCtrl::SetTextColor(const QColor& colour)
{
    m_text = colour;
    update();
}

void CGradientProgressCtrl::SetStartColor(const QColor& colour)
{
    m_start = colour;
    update();
}

void CGradientProgressCtrl::SetEndColor(const QColor& colour)
{
    m_end = colour;
    update();
}

void CGradientProgressCtrl::SetVertical(bool vertical)
{
    m_vertical = vertical;
    update();
}

void CGradientProgressCtrl::SetPos(int pos)
{
    // Only an upper limit: a position at or below the lower bound paints as empty.
    m_pos = std::min(pos, m_upper.load());
    // One repaint request at a time: a firmware upgrade moves the bar thousands of
    // times, and the repaint shows the latest position anyway. Queued even on the
    // UI thread so that the caller's thread never paints; Qt drops the request when
    // the bar is deleted before it is delivered.
    if (m_repaintPending.exchange(true))
        return;
    ++m_postedRepaints;
    QMetaObject::invokeMethod(
        this,
        [this] {
            m_repaintPending = false;
            update();
        },
        Qt::QueuedConnection);
}

QString CGradientProgressCtrl::PercentText() const
{
    const int pos = m_pos, lower = m_lower, upper = m_upper;
    if (!m_showPercent || pos <= lower || pos > upper)
        return {};
    const double percent = static_cast<double>(pos - lower) * 100.0 / static_cast<double>(upper - lower);
    // "%3.0f %%" at the end, "%3.2f %%" before it; QString::number is locale-free.
    QString number = QString::number(percent, 'f', pos == upper ? 0 : 2);
    if (number.size() < 3)
        number = number.rightJustified(3, QLatin1Char(' '));
    return number + QStringLiteral(" %");
}

int CGradientProgressCtrl::BandCount() const
{
    int dr = m_end.red() - m_start.red();
    int dg = m_end.green() - m_start.green();
    int db = m_end.blue() - m_start.blue();
    if (dr == 0 && dg == 0 && db == 0) {
        dr = m_start.red();
        dg = m_start.green();
        db = m_start.blue();
    }
    const int n = std::max({ std::abs(dr), std::abs(dg), std::abs(db) });
    return n == 0 ? kBandsForBlack : n;
}

int CGradientProgressCtrl::FilledExtent() const
{
    const int pos = m_pos, lower = m_lower, upper = m_upper;
    if (pos <= lower || pos > upper)
        return 0;
    const int length = m_vertical ? height() : width();
    // The bar's own formula is pos / upper; a range that ends at 0 would divide by
    // zero, so there the share of the range is taken instead.
    const double share
        = upper != 0 ? static_cast<double>(pos) / upper : static_cast<double>(pos - lower) / (upper - lower);
    return std::clamp(static_cast<int>(static_cast<float>(share) * length), 0, length);
}

void CGradientProgressCtrl::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    paintBar(painter);
}

void CGradientProgressCtrl::paintBar(QPainter& painter) const
{
    const QRect client = rect();
    const int pos = m_pos, lower = m_lower, upper = m_upper;
    if (pos <= lower || pos > upper) {
        painter.fillRect(client.adjusted(-kBackgroundMargin, -kBackgroundMargin, kBackgroundMargin, kBackgroundMargin),
            m_background);
        return;
    }

    const int extent = FilledExtent();
    const int length = m_vertical ? client.height() : client.width();

    int dr = m_end.red() - m_start.red();
    int dg = m_end.green() - m_start.green();
    int db = m_end.blue() - m_start.blue();
    if (dr == 0 && dg == 0 && db == 0) {
        dr = m_start.red();
        dg = m_start.green();
        db = m_start.blue();
    }
    const int bands = BandCount();
    const float bandSize = static_cast<float>(length) / static_cast<float>(bands);
    const float ir = static_cast<float>(dr) / bands;
    const float ig = static_cast<float>(dg) / bands;
    const float ib = static_cast<float>(db) / bands;

    int fillEnd = length; // the fill is drawn in whole bands
    for (int i = 0; i < bands; ++i) {
        const int from = static_cast<int>(static_cast<float>(i) * bandSize);
        const int to = static_cast<int>(static_cast<float>(i + 1) * bandSize);
        const QColor colour(
            channel(m_start.red() + i * ir), channel(m_start.green() + i * ig), channel(m_start.blue() + i * ib));
        const QRect band = m_vertical ? QRect(0, from, client.width() + 1, to - from)
                                      : QRect(from, 0, to - from, client.height() + 1);
        painter.fillRect(band, colour);
        if (extent < to) {
            const QRect rest = m_vertical ? QRect(0, to, client.width(), client.height() - to)
                                          : QRect(to, 0, client.width() - to, client.height());
            painter.fillRect(rest, m_background);
            fillEnd = to;
            break;
        }
    }

    const QString text = PercentText();
    if (!text.isEmpty()) {
        painter.setPen(m_text);
        painter.drawText(client, Qt::AlignCenter | Qt::TextSingleLine, text);
        // Where the text lies on the fill it is drawn in the opposite lightness:
        // the text colour alone vanishes on the dark end of the bands.
        const QRect filled = m_vertical ? QRect(0, 0, client.width(), fillEnd) : QRect(0, 0, fillEnd, client.height());
        painter.save();
        painter.setClipRect(filled);
        painter.setPen(m_text.lightness() < 128 ? QColor(255, 255, 255) : QColor(0, 0, 0));
        painter.drawText(client, Qt::AlignCenter | Qt::TextSingleLine, text);
        painter.restore();
    }
}
