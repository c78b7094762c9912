#pragma once

#include <QDialog>
#include <QPointer>

class TF_Project;

// "Series calculations": the place for calculations on the series of one project window.
// It offers none yet; it is shown modally for the active project and frees itself when
// closed.
class TF_SeriesCalculations : public QDialog
{
    Q_OBJECT
public:
    explicit TF_SeriesCalculations(TF_Project *project, QWidget *parent = nullptr);

    QPointer<TF_Project> PF;
};
