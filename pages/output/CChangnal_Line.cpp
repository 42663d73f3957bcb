/*
 * Shows a column of toggle buttons that switch the extra curves of the curve display. The buttons
 * report as WM_COMMAND messages to send(), which finds the output of the control id in kButtons
 * and calls OnToggleChannel(); post() takes the same path through the event loop. A toggle writes
 * g_showCurve and the button's check together, then calls the owner's refresh function if one has
 * been set.
 */
#include "pages/output/CChangnal_Line.h"

#include "controls/ControlMessages.h"
#include "model/Globals.h"
#include "res/DialogUnits.h"
#include "res/Skin.h"

#include <QKeyEvent>
#include <QMetaObject>
#include <QPainter>

namespace {
// Template 967's font, "System" 10, as base units.
const res::DialogUnits kUnits(8, 16);
} // namespace

// One row per output: control id, template y, then the normal, hover and pressed bitmaps. Rows lie
// 9 units apart, but neither the control ids nor the bitmap ids run evenly (the sixth row ends in
// 987, the seventh in 986), so they are listed rather than computed.
const std::array<CChangnal_Line::ToggleButton, CChangnal_Line::kOutputs> CChangnal_Line::kButtons = { {
    { 2839, 1, 969, 970, 971 },
    { 2840, 10, 972, 973, 974 },
    { 2819, 19, 975, 976, 977 },
    { 2820, 28, 978, 979, 980 },
    { 2821, 37, 981, 982, 983 },
    { 2822, 46, 984, 985, 987 },
    { 2823, 55, 988, 989, 986 },
    { 2824, 64, 990, 991, 992 },
    { 2825, 73, 1193, 1194, 1195 },
    { 2826, 82, 1196, 1197, 1198 },
    { 2827, 91, 1199, 1200, 1201 },
    { 2828, 100, 1202, 1203, 1204 },
} };

CChangnal_Line::CChangnal_Line(QWidget* parent)
    : QWidget(parent)
{
    for (int k = 0; k < kOutputs; ++k) {
        auto* button = new CBitButton(this, kButtons[static_cast<std::size_t>(k)].control);
        // Makes the buttons report to send() and post() of this strip; without it no click would
        // reach OnToggleChannel().
        button->setMessageTarget(this);
        m_buttons[static_cast<std::size_t>(k)] = button;
    }
    resize(kUnits.x(34), kUnits.y(123));
    OnInitDialog();
}

bool CChangnal_Line::OnInitDialog()
{
    for (int k = 0; k < kOutputs; ++k) {
        const auto& b = kButtons[static_cast<std::size_t>(k)];
        CBitButton* button = m_buttons[static_cast<std::size_t>(k)];
        button->setGeometry(kUnits.rect(kButtonX, b.templateY, kButtonWidth, kButtonHeight));
        // Every checked state shows the pressed face.
        button->SetBitmaps(b.normal, b.hover, b.pressed, b.pressed, b.pressed, b.pressed);
        button->SetCheck(0);
    }
    return true;
}

void CChangnal_Line::PlaceOnPage()
{
    setGeometry(kPageX, kPageY, kPageWidth, kPageHeight);
    show();
}

CBitButton* CChangnal_Line::Button(int k) const
{
    // OnToggleChannel() relies on this null as its range check before it indexes g_showCurve.
    return k >= 0 && k < kOutputs ? m_buttons[static_cast<std::size_t>(k)] : nullptr;
}

int CChangnal_Line::OutputOfControl(int control)
{
    for (int k = 0; k < kOutputs; ++k)
        if (kButtons[static_cast<std::size_t>(k)].control == control)
            return k;
    return -1;
}

void CChangnal_Line::OnToggleChannel(int k)
{
    CBitButton* button = Button(k);
    if (button == nullptr)
        return;
    // The new state comes from the button, not from the flag: an unchecked button gives 1, which
    // goes to both.
    const int state = button->GetCheck() ? 0 : 1;
    g_showCurve[static_cast<std::size_t>(k)] = state;
    button->SetCheck(state);
    // The display never overlays the shown output on itself, so its own flag needs no redraw.
    if (k != g_curOutput && m_refresh)
        m_refresh();
}

plat::LParam CChangnal_Line::send(unsigned msg, plat::WParam wParam, plat::LParam)
{
    if (msg == plat::WM_COMMAND) {
        // The low word holds the control id and the high word the notification. A foreign id gives
        // -1 and is ignored, as is any notification other than a click.
        const int k = OutputOfControl(static_cast<int>(ctl::loWord(wParam)));
        if (k >= 0 && ctl::hiWord(wParam) == winstyle::BN_CLICKED)
            OnToggleChannel(k);
    }
    return 0;
}

void CChangnal_Line::post(unsigned msg, plat::WParam wParam, plat::LParam lParam)
{
    // Queued, so the message is handled on a later pass of the event loop. Naming this as the
    // context makes Qt drop the call if the strip is destroyed first.
    QMetaObject::invokeMethod(
        this, [this, msg, wParam, lParam] { send(msg, wParam, lParam); }, Qt::QueuedConnection);
}

void CChangnal_Line::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.drawPixmap(0, 0, res::skinPixmap(kBackgroundBitmap, devicePixelRatio()));
}

void CChangnal_Line::keyPressEvent(QKeyEvent* e)
{
    // Accepting the event keeps it from passing on to the parent widget, where a dialog would take
    // it as OK or Cancel.
    if (e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter || e->key() == Qt::Key_Escape) {
        e->accept();
        return;
    }
    QWidget::keyPressEvent(e);
}
