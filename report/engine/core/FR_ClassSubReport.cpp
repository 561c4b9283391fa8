/*
 * Implements the view that stands for a sub-report: it keeps the number of the linked page in
 * SubPage, stores it after the base view's data, and draws itself as a framed white box with its
 * name.
 */
#include "report/engine/core/FR_ClassSubReport.h"

#include "platform/Canvas.h"
#include "report/engine/core/FR_ClassGlobals.h"
#include "report/engine/core/FR_Utils.h"
#include "report/engine/core/FR_UtilsXml.h"

TfrSubReportView::TfrSubReportView()
{
    ObjectType = gtSubReport;
    BaseName = QStringLiteral("SubReport");
}

void TfrSubReportView::SaveToStream(QIODevice& stream)
{
    TfrView::SaveToStream(stream);
    frWriteStreamInteger(stream, SubPage);
}

void TfrSubReportView::LoadFromStream(QIODevice& stream)
{
    // The base part must be read first, in the order SaveToStream writes it.
    TfrView::LoadFromStream(stream);
    SubPage = frReadStreamInteger(stream);
}

void TfrSubReportView::Draw(TCanvas& canvas)
{
    BeginDraw(&canvas);
    FrameWidth = 1;
    // Scales the view's own coordinates for drawing; RestoreGeometry at the end must always
    // follow.
    ScaleGeometry();
    TCanvas& c = canvas;
    // The canvas keeps settings from earlier drawing, so font, pen and brush are all set anew.
    c.Font = TFont();
    c.Font.Name = QStringLiteral("Arial");
    c.Font.SetSize(8);
    c.Font.Color = clBlack;
    c.Font.Charset = frCharset;
    c.Pen.Color = clBlack;
    c.Pen.Style = psSolid;
    c.Pen.Width = 1;
    c.Pen.Mode = pmCopy;
    c.Brush.Style = bsSolid;
    c.Brush.Color = clWhite;
    c.Rectangle(Left, Top, Left + Width + 1, Top + Height + 1);
    c.Brush.Style = bsClear;
    c.SetBkMode(bkTransparent);
    c.TextRect(DRect, Left + 2, Top + 2, Name);
    c.ResetBackground();
    RestoreGeometry();
}

void TfrSubReportView::SaveToXml(QIODevice& stream)
{
    TfrView::SaveToXml(stream);
    // SubPage counts from 0 and the page names from 1: 0 is written as "Page1".
    frWriteXmlAttribute(stream, QStringLiteral("Page"), QStringLiteral("Page") + QString::number(SubPage + 1));
}
