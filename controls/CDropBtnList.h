#pragma once
// The owner-drawn list inside a drop-down popup, in the program's dark colours:
// plain items and optional section headers, hot tracking under the mouse, and the
// remembered last pick that a cancelled change returns to.

#include <QColor>
#include <QFont>
#include <QListWidget>
#include <QVector>

class CDropBtnWnd;

class CDropBtnList : public QListWidget {
    Q_OBJECT
public:
    static constexpr int kListId = 1825;
    static constexpr int kInitialItemHeight = 16;

    struct ItemRecord {
        bool header = false;
        int section = 0;
        QColor text { 255, 255, 255 };
        QColor selectedText { 255, 255, 255 };
    };

    explicit CDropBtnList(CDropBtnWnd* popup);

    int AddString(const QString& text);
    int InsertString(int index, const QString& text);
    void ResetContent();
    void SetListFont(const QFont& font);
    void SetLastPick(int index) { m_lastPick = index; }
    int GetLastPick() const { return m_lastPick; }
    // Appends an item of `section` (from 1); one past the last section starts a new
    // one whose first item is its header. -1 when the section is further away.
    int AddSectionItem(const QString& text, int section, const QColor& colour, const QColor& selectedColour);
    int DeleteString(int index);
    void SetLineColor(const QColor& c)
    {
        m_line = c;
        viewport()->update();
    }
    void SetSelectionColor(const QColor& c)
    {
        m_selection = c;
        viewport()->update();
    }

    int ItemHeight() const { return m_itemHeight; }
    int SectionCount() const { return m_sections; }
    const ItemRecord& Record(int index) const { return m_records.at(index); }
    QFont ItemFont() const { return m_font; }
    QFont BoldFont() const { return m_bold; }
    QColor Background() const { return m_background; }
    QColor Selection() const { return m_selection; }
    QColor Line() const { return m_line; }

    // A selection change reported by the list (a click, or the keyboard), with
    // whether the pointer lies inside the popup.
    void OnSelChange(bool pointerInsidePopup);

protected:
    void mouseMoveEvent(QMouseEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    void applyItemHeight();

    CDropBtnWnd* m_popup;
    QVector<ItemRecord> m_records;
    int m_sections = 0;
    int m_lastPick = 0;
    QFont m_font;
    QFont m_bold;
    bool m_fontSet = false;
    int m_itemHeight = kInitialItemHeight;
    QColor m_line { 58, 68, 92 };
    QColor m_background { 27, 34, 50 };
    QColor m_selection { 13, 132, 138 };
};
