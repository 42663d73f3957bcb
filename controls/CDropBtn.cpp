/*
 * Paints a drop-down button and opens a popup list that it owns from construction to destruction,
 * so the methods use the list without a null check. A press toggles the list; a pick arrives in
 * OnPicked through the callback set in the constructor and is posted with the button's control id.
 * While the list is open, the button filters the events of the popup and of the list's viewport to
 * notice the pointer leaving both.
 */
#include "controls/CDropBtn.h"

#include "controls/CDropBtnList.h"
#include "controls/CDropBtnWnd.h"
#include "controls/SkinFont.h"
#include "controls/SystemColours.h"

#include <QCursor>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

namespace {
constexpr int kDefaultFontHeight = 15;
constexpr int kTextLeft = 4;
} // namespace

CDropBtn::CDropBtn(QWidget* parent)
    : CDropBtn(parent, Settings())
{
}

CDropBtn::CDropBtn(QWidget* parent, const Settings& settings)
    : QWidget(parent)
    , m_text(settings.text.isValid() ? settings.text : sysc::windowText())
    , m_background(settings.background.isValid() ? settings.background : sysc::buttonFace())
    , m_font(settings.ownFont ? settings.font : skinfont::arial(kDefaultFontHeight, 400))
    , m_caption(settings.caption)
{
    setMouseTracking(true);
    setFocusPolicy(Qt::TabFocus);
    m_popup = std::make_unique<CDropBtnWnd>();
    m_popup->Create(this, [this](int index) { OnPicked(index); });
    m_popup->List()->SetListFont(m_font);
    // While the list is open every mouse move goes to it, over the button too:
    // the popup and the list watch where the mouse has gone.
    m_popup->setMouseTracking(true);
    m_popup->installEventFilter(this);
    m_popup->List()->viewport()->installEventFilter(this);
}

CDropBtn::~CDropBtn() = default;

CDropBtnList* CDropBtn::List() const
{
    return m_popup->List();
}

int CDropBtn::AddString(const QString& text)
{
    return List()->AddString(text);
}

void CDropBtn::ResetContent()
{
    List()->ResetContent();
}

void CDropBtn::SetCaption(const QString& caption)
{
    m_caption = caption;
    update();
}

bool CDropBtn::IsDroppedDown() const
{
    return m_popup->isVisible();
}

void CDropBtn::ShowDropDown()
{
    const int count = List()->count();
    int height = kMaxPopupHeight;
    // Four items of 17 pixels make a list of 68 and a popup of 70 with its border; eight would
    // make 136 and stop at 100, so the popup is 102.
    if (count > 0 && count * List()->ItemHeight() < height)
        height = count * List()->ItemHeight();
    // Below the button, one pixel over its bottom edge; this button never flips.
    const QPoint bottomLeft = mapToGlobal(QPoint(0, this->height() - 1));
    m_popup->setGeometry(QRect(bottomLeft, QSize(width(), height + 2)));
    m_popup->show();
    List()->setFocus();
}

void CDropBtn::OnPicked(int index)
{
    // The index is checked because item() returns null for a row that is not there.
    if (index < 0 || index >= List()->count())
        return;
    List()->SetLastPick(index);
    if (m_captionFollowsPick)
        SetCaption(List()->item(index)->text());
    m_notifier.post(ctl::WM_USER_ITEM_PICKED, static_cast<ctl::WParam>(ctl::controlId(this)), index);
}

bool CDropBtn::eventFilter(QObject* watched, QEvent* event)
{
    // Only the popup's own Leave counts: leaving the viewport may just mean the pointer went to
    // the scroll bar. A Leave carries no position, so the cursor is asked.
    if (event->type() == QEvent::MouseMove)
        hideIfPointerLeft(static_cast<QMouseEvent*>(event)->globalPosition().toPoint());
    else if (event->type() == QEvent::Leave && watched == m_popup.get())
        hideIfPointerLeft(QCursor::pos());
    return QWidget::eventFilter(watched, event);
}

void CDropBtn::hideIfPointerLeft(const QPoint& global)
{
    if (!IsDroppedDown())
        return;
    // The popup covers the button's last pixel row, so there is no gap between the two areas on
    // the way down.
    const bool overButton = QRect(mapToGlobal(QPoint(0, 0)), size()).contains(global);
    if (overButton || m_popup->geometry().contains(global))
        return;
    m_popup->hide();
    m_hot = false;
    update();
}

void CDropBtn::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    const QRect r = rect();
    p.fillRect(r, m_hot ? m_background.lighter(110) : m_background);
    p.setPen(m_hot ? sysc::windowText() : sysc::buttonShadow());
    p.drawRect(r.adjusted(0, 0, -1, -1));
    p.setFont(m_font);
    const QFontMetrics fm(m_font);
    // The triangle is as wide as an M and half as high. With an M of 12 in a button 100 wide it
    // starts at x 82, and the text gets 76 pixels from x 4, which leaves two free before the
    // triangle.
    const int tri = fm.horizontalAdvance(QLatin1Char('M'));
    const QRect triBox(r.right() - kTriangleRightGap - tri, r.center().y() - tri / 4, tri, tri / 2);
    const QRect textRect(r.left() + kTextLeft, r.top(), triBox.left() - kTextLeft - 2, r.height());
    p.setPen(m_text);
    p.drawText(textRect, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
        fm.elidedText(m_caption, Qt::ElideRight, textRect.width()));
    QPainterPath arrow;
    arrow.moveTo(triBox.topLeft());
    arrow.lineTo(triBox.topRight());
    arrow.lineTo(QPointF(triBox.center().x(), triBox.bottom()));
    arrow.closeSubpath();
    // Switched on only now, so the frame above is drawn without smoothing.
    p.setRenderHint(QPainter::Antialiasing);
    p.fillPath(arrow, m_text);
}

void CDropBtn::enterEvent(QEnterEvent*)
{
    m_hot = true;
    update();
}

void CDropBtn::leaveEvent(QEvent*)
{
    m_hot = false;
    update();
    hideIfPointerLeft(QCursor::pos());
}

void CDropBtn::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton)
        return;
    if (IsDroppedDown())
        m_popup->hide();
    else
        ShowDropDown();
}
