#include "shell/seriescalculationsdialog.h"

#include "workspace/projectwindow.h"

TF_SeriesCalculations::TF_SeriesCalculations(TF_Project *project, QWidget *parent)
    : QDialog(parent), PF(project)
{
    setObjectName(QStringLiteral("F_SeriesCalculations"));
    setWindowTitle(QStringLiteral("Series calculations"));
    setAttribute(Qt::WA_DeleteOnClose);
    resize(400, 300);
}
