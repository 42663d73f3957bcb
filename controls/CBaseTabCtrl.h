#pragma once
// A tab control drawn by the program: it paints the background around the tabs
// and, in drawing style 2, the frame and every tab itself through overridable
// drawing operations. The tabs run along the top; the pages of the owner sit in
// the display area below them.

#include <QColor>
#include <QRect>
#include <QString>
#include <QVector>
#include <QWidget>

class QPainter;

// What a tab drawing operation is given (the draw-item record of the control).
struct TabDrawItem {
    QPainter* painter = nullptr;
    int item = -1;
    bool selected = false;
    QRect rect;
};

class CBaseTabCtrl : public QWidget {
    Q_OBJECT
public:
    static constexpr int kStyleSystem = 0;
    static constexpr int kStyleOwnerItems = 1;
    static constexpr int kStyleOwnerAll = 2;
    static constexpr int kSpacerTab = 3; // drawn as a plain block, never offered

    explicit CBaseTabCtrl(int drawStyle = kStyleSystem, QWidget* parent = nullptr);
    ~CBaseTabCtrl() override;

    // An invalid colour stands for the system button face.
    void SetBkgndColor(const QColor& colour);
    QColor BkgndColor() const;
    bool EnableDraw(int style);
    int DrawStyle() const { return m_drawStyle; }
    // Tabs drawn through DrawItem even when the control paints its own frame.
    void SetOwnerDrawFixed(bool on)
    {
        m_ownerDrawFixed = on;
        update();
    }
    bool OwnerDrawFixed() const { return m_ownerDrawFixed; }

    // The tab-control operations the owners use.
    int InsertItem(int index, const QString& text, int image = -1);
    void DeleteAllItems();
    int GetItemCount() const { return static_cast<int>(m_items.size()); }
    QString GetItemText(int index) const;
    int GetCurSel() const { return m_current; }
    int SetCurSel(int index);
    QRect GetItemRect(int index) const;
    int HitTest(const QPoint& pos) const;
    // The page area for the client rectangle (the display area under the tabs).
    QRect DisplayRect() const;
    // Fixed tab size (an empty size: tabs as wide as their text).
    void SetItemSize(const QSize& size);

    // Whether the hand cursor is armed for the pointer's tab.
    bool HandArmed() const { return m_handArmed; }

    virtual void DrawItem(const TabDrawItem& item);
    virtual void DrawMainBorder(const TabDrawItem& item);
    virtual void DrawItemBorder(const TabDrawItem& item);
    virtual QColor GetTabColor(bool selected);
    virtual QColor GetTabTextColor(bool selected);

signals:
    // The user chose another tab.
    void selectionChanged(int index);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;

    // Paints everything of drawing style 2 into `painter` (exposed for renders).
public:
    void PaintAll(QPainter& painter);

private:
    struct Item {
        QString text;
        int image = -1;
    };
    void paintBackground(QPainter& painter);
    void paintSystemLook(QPainter& painter);
    QRect tabsUnion() const;
    int tabHeight() const;

    QColor m_background; // invalid = button face
    int m_drawStyle = kStyleSystem;
    bool m_handArmed = false;
    bool m_ownerDrawFixed = false;
    QVector<Item> m_items;
    int m_current = -1;
    QSize m_itemSize;
};
