/*
 * Draws the mixer page and passes on what its columns report. The constructor makes the columns
 * hidden children; InitColumns then ties each to its output, places it, shows it and loads its
 * levels. Messages arrive in OnMessage: value changes and output selections are posted on to the
 * owner, while a row selection stays here and repaints the labels. The row names are not widgets
 * but text from one table, looked up in the interface language at each paint.
 */
#include "pages/input/CMixInPutCom.h"

#include "model/Globals.h"
#include "model/KTV_Data.h"
#include "res/Skin.h"

#include <QFontMetrics>
#include <QPainter>

namespace {

// Only the top edge differs between rows; the left edge and box size are common to all and set in
// paintEvent.
struct RowLabelText {
    const char* cn;
    const char* en;
    int y;
};
constexpr RowLabelText kRowLabels[CRouteMixCom::kRows] = {
    { "高电平1", "Hi.Level1", 10 },
    { "高电平2", "Hi.Level2", 38 },
    { "高电平3", "Hi.Level3", 65 },
    { "高电平4", "Hi.Level4", 92 },
    { "高电平5", "Hi.Level5", 120 },
    { "高电平6", "Hi.Level6", 147 },
    { "高电平7", "Hi.Level7", 175 },
    { "高电平8", "Hi.Level8", 202 },
    { "低电平左", "AUX-L", 230 },
    { "低电平右", "AUX-R", 257 },
    { "光纤左", "Optical-L", 286 },
    { "光纤右", "Optical-R", 314 },
    { "蓝牙左", "BT-L", 343 },
    { "蓝牙右", "BT-R", 369 },
    { "播放器左", "Player-L", 396 },
    { "播放器右", "Player-R", 422 },
};
constexpr double kLabelPointSize = 8.5;
const QColor kLabelColour(156, 156, 156);
const QColor kHighlightColour(255, 255, 255);
constexpr int kPageWidth = 1280;
constexpr int kPageHeight = 466;

} // namespace

CMixInPutCom::CMixInPutCom(QWidget* parent)
    : SkinnedPanel(parent)
{
    resize(kPageWidth, kPageHeight);
    for (CRouteMixCom& c : m_columns) {
        c.setParent(this);
        c.hide();
    }
    // The labels' font and the background's narrow copy are made with the page, not
    // on its first showing.
    m_labelFont = QFont(QStringLiteral("Arial"));
    m_labelFont.setPointSizeF(kLabelPointSize);
    (void)QFontMetrics(m_labelFont).height();
    res::Skin::instance().prebuild({ kBackground }, res::ResKind::Bitmap, devicePixelRatio());
}

CMixInPutCom::~CMixInPutCom() = default;

// Rows count from 1, so row 1 reads entry 0; a number outside the range gives an empty string.
QString CMixInPutCom::RowLabel(int row)
{
    if (row < 1 || row > CRouteMixCom::kRows)
        return QString();
    const RowLabelText& t = kRowLabels[row - 1];
    return QString::fromUtf8(UiText(t.cn, t.en));
}

void CMixInPutCom::InitColumns()
{
    for (int i = 0; i < kColumns; ++i) {
        CRouteMixCom& c = Column(i);
        c.SetOwner(this);
        c.SetOutputIndex(i);
        // Without data the column gets a null output.
        c.SetOutput(m_data ? m_data->GetOutData(i) : nullptr);
        c.InitColumn();
        // Column 0 starts at 107 and column 11 at 107 + 97 * 11 = 1174.
        const int x = kColumnX0 + kColumnStep * i;
        c.setGeometry(x, kColumnY, CRouteMixCom::kWidth, CRouteMixCom::kHeight);
        c.show();
        // A QRect built from two points includes both corners, hence the - 1; the result equals
        // the geometry set above.
        m_columnRects[static_cast<std::size_t>(i)]
            = QRect(QPoint(x, kColumnY), QPoint(x + CRouteMixCom::kWidth - 1, kColumnY + CRouteMixCom::kHeight - 1));
    }
    RefreshColumns();
}

void CMixInPutCom::RefreshColumns()
{
    for (CRouteMixCom& c : m_columns)
        c.LoadMixLevels();
}

// Only the tooltips hold text that must be replaced; paintEvent looks the row names up afresh.
void CMixInPutCom::UpdateLanguage()
{
    for (CRouteMixCom& c : m_columns)
        c.UpdateTooltips();
}

// Row 0 matches no label and so clears the highlight. Only the label strip is repainted, not the
// whole page.
void CMixInPutCom::SetHighlightedRow(int row)
{
    m_highlightedRow = row;
    update(LabelStrip());
}

// Parameters are relayed unchanged under the owner's message numbers. With no owner set, both
// relayed reports are dropped.
plat::LParam CMixInPutCom::OnMessage(unsigned msg, plat::WParam wParam, plat::LParam lParam)
{
    switch (msg) {
    case mixmsg::kColumnValue:
        if (m_owner)
            m_owner->post(mixmsg::kMixLevel, wParam, lParam);
        break;
    case mixmsg::kColumnSelected:
        if (m_owner)
            m_owner->post(mixmsg::kSelectOutput, wParam, lParam);
        break;
    case mixmsg::kRowSelected:
        SetHighlightedRow(static_cast<int>(wParam));
        break;
    default:
        break;
    }
    return 0;
}

void CMixInPutCom::paintEvent(QPaintEvent*)
{
    // The page starts hidden: its window-wide picture (a plain panel, drawn from its
    // narrow copy) is made when it is first shown, not at start-up.
    QPainter p(this);
    // If the background cannot be drawn, a plain dark fill keeps the labels readable.
    if (!res::Skin::instance().draw(p, QPoint(0, 0), kBackground))
        p.fillRect(rect(), QColor(40, 44, 52));
    p.setFont(m_labelFont);
    p.setBrush(Qt::NoBrush);
    for (int row = 1; row <= CRouteMixCom::kRows; ++row) {
        // The highlighted row (the one last clicked) is drawn in white.
        p.setPen(row == m_highlightedRow ? kHighlightColour : kLabelColour);
        const QRect box(kLabelX, kRowLabels[row - 1].y, 80, 20);
        p.drawText(box, Qt::AlignLeft | Qt::AlignTop, RowLabel(row));
    }
}
