#pragma once

#include "workspace/recordlink.h"

#include <QWidget>

class QLabel;
class QPushButton;
struct TGridResult;

// The small floating window of the grid report that names a picked pair with its
// statistics and makes it the reference and sample of their project windows on "&Set".
class TF_SetRefSam : public QWidget
{
    Q_OBJECT
public:
    explicit TF_SetRefSam(QWidget *parent = nullptr);

    // Shows the pair at a global position.
    void showPair(const TGridResult &pair, const QString &referenceCode, const QString &sampleCode,
                  const TRecordLink &reference, const TRecordLink &sample, const QPoint &at);
    void Set();

    QLabel *L_Info = nullptr;
    QPushButton *B_Set = nullptr;
    QPushButton *B_Close = nullptr;

private:
    TRecordLink m_reference;
    TRecordLink m_sample;
};
