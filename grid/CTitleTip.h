#pragma once
// A small pop-up that shows the whole text of a cell too narrow for it, laid
// over the cell. Moving out of the hover area hides it; a click on it lands on
// the cell beneath and a key press reaches the grid.

#include <QFont>
#include <QPointer>
#include <QRect>
#include <QWidget>

class CTitleTip : public QWidget {
    Q_OBJECT
public:
    CTitleTip();
    ~CTitleTip() override;

    bool Create(QWidget* parent);
    // cellRect and hoverRect in the parent's client coordinates.
    void Show(QRect cellRect, const QString& text, int xOffset = 0, const QRect* hoverRect = nullptr,
              const QFont* font = nullptr);
    void Hide();
    QRect HoverRect() const { return m_hoverRect; }
    QString Text() const { return m_text; }
    // Whether some window of the program has the keyboard focus (a tip is shown
    // only then); tests may replace it.
    static bool (*s_appHasFocus)();

protected:
    void paintEvent(QPaintEvent* e) override;
    void mouseMoveEvent(QMouseEvent* e) override;
    void mousePressEvent(QMouseEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;

private:
    QWidget* TargetAt(QPoint global) const;

    QPointer<QWidget> m_parent;
    QRect m_hoverRect; // tip coordinates
    QString m_text;
    QFont m_font;
};
