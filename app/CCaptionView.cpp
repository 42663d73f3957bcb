/*
 * Shows a start picture with two skinned buttons and turns their clicks into WM_COMMAND messages
 * for the main window. Sizes come from dialog units of the same Arial font that the view sets on
 * itself.
 */
#include "app/CCaptionView.h"

#include "controls/CxSkinButton.h"
#include "res/DialogUnits.h"
#include "res/Skin.h"
#include "res/SkinFrames.h"

#include <QPainter>

CCaptionView::CCaptionView(plat::MessageTarget* mainWindow, QWidget* parent)
    : QWidget(parent)
    , m_mainWindow(mainWindow)
{
    // Registered before the first picture below is asked for.
    res::registerFramesSkin();
    const res::DialogUnits du(QStringLiteral("Arial"), kFontPoints);
    QFont font(QStringLiteral("Arial"));
    font.setPointSize(kFontPoints);
    setFont(font);
    resize(du.size(kWidthDlu, kHeightDlu));
    m_background = res::skinPixmap(res::kStartBackground, devicePixelRatio());

    m_mode1 = new CxSkinButton(this);
    m_mode1->setObjectName(QStringLiteral("1781"));
    m_mode1->setGeometry(du.rect(kMode1X, kMode1Y, kMode1W, kMode1H));
    m_mode1->SetSkin(res::kStartMode1Normal, res::kStartMode1Down, res::kStartMode1Over, 0, 0, 0);
    m_mode2 = new CxSkinButton(this);
    m_mode2->setObjectName(QStringLiteral("1837"));
    m_mode2->setGeometry(du.rect(kMode2X, kMode2Y, kMode2W, kMode2H));
    m_mode2->SetSkin(res::kStartMode2Normal, res::kStartMode2Down, res::kStartMode2Over, 0, 0, 0);
    connect(m_mode1, &QAbstractButton::clicked, this, [this] { OnMode1Clicked(); });
    connect(m_mode2, &QAbstractButton::clicked, this, [this] { OnMode2Clicked(); });
}

void CCaptionView::OnMode1Clicked()
{
    // Sent, not posted: the main frame replaces this view while handling it, and a
    // posted command could arrive after the view is gone.
    if (m_mainWindow != nullptr)
        m_mainWindow->send(plat::WM_COMMAND, kCmdOpenWorkMode1);
}

void CCaptionView::OnMode2Clicked()
{
    // Sent for the same reason as in mode 1; since the view may have been replaced when send
    // returns, no member may be touched after it.
    if (m_mainWindow != nullptr)
        m_mainWindow->send(plat::WM_COMMAND, kCmdOpenWorkMode2);
}

void CCaptionView::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    // Black goes down first, so areas the picture does not reach, or the whole view when it is
    // null, are still painted.
    p.fillRect(rect(), Qt::black);
    if (!m_background.isNull())
        p.drawPixmap(0, 0, m_background);
}
