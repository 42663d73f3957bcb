#pragma once
// Prints the columns and rows of a report list page by page as a ruled table:
// a page header (text at the left, page number at the right), a row of column
// headings, the rows, and a footer. Column widths are the list's header widths
// scaled to the printable width.

#include "grid/CPrinterJob.h"

#include <QFont>
#include <QSize>
#include <QString>
#include <QStringList>

#include <vector>

class QTreeWidget;

class CListCtrlPrint : public CPrinterJob {
public:
    static constexpr int kDefaultMarginMm = 10;
    static constexpr int kLinePadding = 4; // the row line is "X" plus this
    static constexpr int kMaxHeading = 127;
    static constexpr int kPageHeaderPoints = 12;
    static constexpr int kFooterPoints = 6;
    static constexpr int kRowPoints = 8;

    CListCtrlPrint();
    ~CListCtrlPrint() override;

    void OnPrint(QPainter& painter, CPrintInfo& info) override;
    void OnEndPrinting(QPrinter& printer, CPrintInfo& info) override;
    void OnBeginPrinting(QPrinter& printer, CPrintInfo& info) override;
    bool OnPreparePrinting(CPrintInfo& info, bool skipDialog) override;

    // Each returns the size it took; the rectangle's top (or bottom for the
    // footer) moves past it. `painter` may be null to measure only.
    QSize PrintPageHeader(QPainter* painter, QRect& rect, int page, int maxPage);
    QSize PrintListHeader(QPainter* painter, QRect& rect);
    QSize PrintFooter(QPainter* painter, QRect& rect);
    QSize GetExtraSize(QPainter* painter, QRect& rect);
    QRect MarginsToDevice(const QRect& rect) const;

    // Set by the caller before Print.
    QTreeWidget* m_list = nullptr;
    QString m_pageHeader;
    QString m_footer;
    QString m_pageNumberFormat;
    int m_marginLeft = kDefaultMarginMm;
    int m_marginTop = kDefaultMarginMm;
    int m_marginRight = kDefaultMarginMm;
    int m_marginBottom = kDefaultMarginMm;
    QString m_pageHeaderFace = QStringLiteral("Arial");
    QString m_footerFace = QStringLiteral("Times New Roman");
    QString m_rowFace = QStringLiteral("Arial");

    // Known after OnBeginPrinting.
    int RowsPerPage() const { return m_rowsPerPage; }
    int MaxPage() const { return m_maxPage; }
    int RowLineHeight() const { return m_lineHeight; }
    const std::vector<int>& ColumnPositions() const { return m_positions; }

private:
    QFont pointFont(const QString& face, int points) const;
    static QString lineBreaks(const QString& text);
    static int drawFlags(int format);

    QPrinter* m_printer = nullptr;
    QFont m_rowFont;
    QFont m_headerFont;
    QFont m_footerFont;
    int m_lineHeight = 0;
    std::vector<int> m_widths;
    std::vector<int> m_positions;
    std::vector<int> m_formats;
    QStringList m_headings;
    int m_rowsPerPage = 1;
    int m_columns = 0;
    int m_rows = 0;
    int m_maxPage = 1;
    int m_footerSpace = 0;
};
