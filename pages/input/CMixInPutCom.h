#pragma once
// The mixer page: twelve mixer columns side by side, column i for output i, with
// the names of the sixteen inputs painted at its left edge. The page has no
// controls of its own; it relays the columns' reports to the main view.

#include "pages/input/CRouteMixCom.h"
#include "pages/input/SkinnedPanel.h"

#include <QFont>
#include <QPixmap>
#include <QRect>

#include <array>

class CKTV_Data;

class CMixInPutCom : public SkinnedPanel {
    Q_OBJECT
public:
    static constexpr int kTemplateId = 965;
    static constexpr int kColumns = 12;
    static constexpr int kBackground = 993;
    static constexpr int kColumnX0 = 107;
    static constexpr int kColumnStep = 97;
    static constexpr int kColumnY = 4;
    static constexpr int kLabelX = 32;

    explicit CMixInPutCom(QWidget* parent = nullptr);
    ~CMixInPutCom() override;

    // Set by the view before InitColumns.
    void SetOwner(plat::MessageTarget* owner) { m_owner = owner; }
    void SetData(CKTV_Data* data) { m_data = data; }

    void InitColumns();
    void RefreshColumns();
    void UpdateLanguage();

    CRouteMixCom& Column(int i) { return m_columns[static_cast<std::size_t>(i)]; }
    // The column rectangles the view invalidates when the current output changes.
    const std::array<QRect, kColumns>& ColumnRects() const { return m_columnRects; }
    int HighlightedRow() const { return m_highlightedRow; }
    void SetHighlightedRow(int row);
    static QString RowLabel(int row);
    static QRect LabelStrip() { return QRect(QPoint(10, 10), QPoint(79, 447)); }

protected:
    plat::LParam OnMessage(unsigned msg, plat::WParam wParam, plat::LParam lParam) override;
    void paintEvent(QPaintEvent* e) override;

private:
    plat::MessageTarget* m_owner = nullptr;
    CKTV_Data* m_data = nullptr;
    std::array<CRouteMixCom, kColumns> m_columns;
    std::array<QRect, kColumns> m_columnRects {};
    int m_highlightedRow = 0;
    QFont m_labelFont; // the row labels'
};
