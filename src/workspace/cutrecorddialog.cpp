/*
 * Lets the user pick left and right cut points in a record's data, then cuts the record into
 * sections. While the user chooses, the picks are written straight into the data's first and last
 * valid-ring markers. FormShow first saves the old markers and switches markers on. B_CutClick
 * puts the old markers back, keeps undo, cuts, and places the sections after the record; reject
 * puts them back too. IsUpdating stops values set by the dialog itself from re-entering
 * markersChanged.
 */
#include "workspace/cutrecorddialog.h"

#include "model/dendrodata.h"
#include "model/globals.h"
#include "model/project.h"
#include "model/record.h"
#include "model/recordcut.h"
#include "model/recordtree.h"
#include "model/ringediting.h"
#include "widgets/windowhelpers.h"
#include "workspace/projectwindow.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

#include <algorithm>

TF_CutRecord::TF_CutRecord(TF_Project *project, TRecord *record, QWidget *parent)
    : QDialog(parent), PF(project), EditRecord(record)
{
    setObjectName(QStringLiteral("F_CutRecord"));
    setWindowTitle(QStringLiteral("Cut Record"));
    auto *layout = new QVBoxLayout(this);
    // Builds one side's group box. For suffix "Left" the controls are named CB_Left, SE_Left,
    // L_LYear and CB_KeepLeft.
    const auto end = [this, layout](const QString &title, const QString &cutCaption,
                                    const QString &keepCaption, QCheckBox *&cut, QSpinBox *&ring,
                                    QLabel *&year, QCheckBox *&keep, const char *suffix) {
        auto *box = new QGroupBox(title, this);
        auto *grid = new QGridLayout(box);
        cut = new QCheckBox(cutCaption, box);
        cut->setObjectName(QStringLiteral("CB_%1").arg(QLatin1String(suffix)));
        ring = new QSpinBox(box);
        ring->setObjectName(QStringLiteral("SE_%1").arg(QLatin1String(suffix)));
        year = new QLabel(box);
        year->setObjectName(QStringLiteral("L_%1Year").arg(QLatin1Char(suffix[0])));
        keep = new QCheckBox(keepCaption, box);
        keep->setObjectName(QStringLiteral("CB_Keep%1").arg(QLatin1String(suffix)));
        grid->addWidget(cut, 0, 0, 1, 2);
        grid->addWidget(new QLabel(QStringLiteral("Ring #"), box), 1, 0);
        grid->addWidget(ring, 1, 1);
        grid->addWidget(new QLabel(QStringLiteral("Year"), box), 2, 0);
        grid->addWidget(year, 2, 1);
        grid->addWidget(keep, 3, 0, 1, 2);
        layout->addWidget(box);
    };
    end(QStringLiteral("left"), QStringLiteral("Cut left at"), QStringLiteral("Keep left section"),
        CB_Left, SE_Left, L_LYear, CB_KeepLeft, "Left");
    end(QStringLiteral("right"), QStringLiteral("Cut right at"),
        QStringLiteral("Keep right section"), CB_Right, SE_Right, L_RYear, CB_KeepRight, "Right");
    CB_VersionCopy = new QCheckBox(QStringLiteral("Create version copy"), this);
    CB_VersionCopy->setObjectName(QStringLiteral("CB_VersionCopy"));
    CB_VersionCopy->setChecked(true);
    layout->addWidget(CB_VersionCopy);
    auto *buttons = new QDialogButtonBox(this);
    B_Cut = buttons->addButton(QStringLiteral("Cut"), QDialogButtonBox::AcceptRole);
    B_Cut->setObjectName(QStringLiteral("B_Cut"));
    B_Cancel = buttons->addButton(QStringLiteral("Cancel"), QDialogButtonBox::RejectRole);
    B_Cancel->setObjectName(QStringLiteral("B_Cancel"));
    // Cancel is the default button, so Enter alone leaves the record uncut.
    B_Cancel->setDefault(true);
    layout->addWidget(buttons);
    // The button box's own signals are not connected. Cut closes the dialog only through accept()
    // after a cut.
    connect(B_Cut, &QPushButton::clicked, this, &TF_CutRecord::B_CutClick);
    connect(B_Cancel, &QPushButton::clicked, this, &TF_CutRecord::reject);
    // clicked fires only on the user's clicks. valueChanged also fires for values set here, which
    // IsUpdating filters out.
    for (QCheckBox *box : {CB_Left, CB_Right})
        connect(box, &QCheckBox::clicked, this, &TF_CutRecord::markersChanged);
    for (QSpinBox *spin : {SE_Left, SE_Right})
        connect(spin, &QSpinBox::valueChanged, this, &TF_CutRecord::markersChanged);
    FormShow();
}

int TF_CutRecord::length() const
{
    return EditRecord ? EditRecord->DData()->length() : 0;
}

void TF_CutRecord::FormShow()
{
    IsUpdating = true;
    TDendroData *d = EditRecord ? EditRecord->DData() : nullptr;
    const int n = length();
    CB_Left->setChecked(false);
    CB_Right->setChecked(false);
    CB_KeepLeft->setChecked(true);
    CB_KeepRight->setChecked(true);
    B_Cut->setEnabled(false);
    // Ring numbers run from 0 to n-1; with no data the range is 0 to 0.
    SE_Left->setRange(0, std::max(0, n - 1));
    SE_Right->setRange(0, std::max(0, n - 1));
    if (d) {
        // Saved so that B_CutClick and reject can restore them.
        OldActiveData = EditRecord->ActiveData;
        OldLeft = d->FirstValidRing();
        OldRight = d->LastValidRing();
        OldUseMarker = d->UseMarker;
        setWindowTitle(QStringLiteral("Cut record ") + EditRecord->Keycode);
        // Wide enough at first for the title bar to show the key code whole.
        resize(std::max(sizeHint().width(), TitleBarWidth(windowTitle())), sizeHint().height());
        if (d->UseMarker) {
            SE_Left->setValue(d->FirstValidRing());
            // A last marker of 0 is not set: the last ring.
            SE_Right->setValue(d->LastValidRing() > 0 ? d->LastValidRing() : n - 1);
            CB_Left->setChecked(d->FirstValidRing() > 0);
            // The right box is checked only where the last marker leaves rings after it. With 100
            // rings, a marker of 99 is the last ring, so the box stays unchecked.
            CB_Right->setChecked(d->LastValidRing() > 0 && d->LastValidRing() < n - 1);
        } else {
            // With markers off, both are cleared and markers are switched on, so the picks take
            // effect at once.
            d->SetFirstAndLastValidRing(0, 0);
            d->UseMarker = true;
            SE_Left->setValue(0);
            SE_Right->setValue(n - 1);
        }
    }
    enableCut();
    showYears();
    IsUpdating = false;
}

TCutRequest TF_CutRecord::cutRequest() const
{
    TCutRequest request;
    request.cutLeft = CB_Left->isChecked();
    request.left = SE_Left->value();
    request.cutRight = CB_Right->isChecked();
    request.right = SE_Right->value();
    request.keepLeft = CB_KeepLeft->isChecked();
    request.keepRight = CB_KeepRight->isChecked();
    request.versionCopy = CB_VersionCopy->isChecked();
    return request;
}

void TF_CutRecord::enableCut()
{
    B_Cut->setEnabled(CutsRings(cutRequest(), length()));
}

void TF_CutRecord::markersChanged()
{
    if (IsUpdating || !EditRecord)
        return;
    IsUpdating = true;
    TDendroData *d = EditRecord->DData();
    const int n = length();
    // The left marker never passes the right one.
    if (SE_Left->value() > SE_Right->value()) {
        // The spin box the user did not move follows the one that was moved. A check box click
        // counts as a left move, so the right spin box follows.
        if (sender() == SE_Right)
            SE_Left->setValue(SE_Right->value());
        else
            SE_Right->setValue(SE_Left->value());
    }
    // Each check box ends up matching its spin box. With 100 rings, right 80 checks the box and
    // sets the last marker to 80, while right 99 unchecks it and writes 0. Left 1 or more checks
    // the left box the same way.
    if (CB_Right->isChecked() || SE_Right->value() < n - 1) {
        CB_Right->setChecked(SE_Right->value() < n - 1);
        d->SetLastValidRing(CB_Right->isChecked() ? SE_Right->value() : 0);
    } else {
        d->SetLastValidRing(0);
    }
    if (CB_Left->isChecked() || SE_Left->value() >= 1) {
        CB_Left->setChecked(SE_Left->value() >= 1);
        d->SetFirstValidRing(CB_Left->isChecked() ? SE_Left->value() : 0);
    } else {
        d->SetFirstValidRing(0);
    }
    enableCut();
    showYears();
    IsUpdating = false;
    if (PF)
        PF->UpdateAll();
}

void TF_CutRecord::showYears()
{
    const TDendroData *d = EditRecord ? EditRecord->DData() : nullptr;
    if (!d || d->length() == 0) {
        L_LYear->clear();
        L_RYear->clear();
        return;
    }
    // The year of the ring itself: the markers set while choosing must not move the labels,
    // which show the years the cut will give.
    const bool zero = Globals().Settings.UseYearZero;
    L_LYear->setText(QString::number(RingYear(*d, SE_Left->value(), zero)));
    L_RYear->setText(QString::number(RingYear(*d, SE_Right->value(), zero)));
}

void TF_CutRecord::B_CutClick()
{
    const TCutRequest request = cutRequest();
    // A choice that takes no ring off makes no version and does not close as if it had cut.
    if (!EditRecord || !PF || !CutsRings(request, length()))
        return;
    // The version copied is the one as it was, without the markers set for choosing.
    TDendroData *d = EditRecord->DData();
    // Restored before keepUndo and CutRecord, so both see the markers as they were before the
    // dialog opened.
    d->SetFirstAndLastValidRing(OldLeft, OldRight);
    d->UseMarker = OldUseMarker;
    PF->keepUndo();
    TCutResult result = CutRecord(*EditRecord, request);
    TTreeNode *at = EditRecord->Node;
    // The left section goes first. at then moves to each new node, so the order becomes record,
    // left, right.
    for (auto *section : {&result.leftSection, &result.rightSection}) {
        if (*section) {
            // A plain record's node takes the new one beside it.
            TTreeNode *node = PF->AddItem(at, std::move(*section), false);
            // Only a node placed among the record's siblings is moved, to the row right after at.
            // Any other node stays where AddItem put it.
            if (node && node->parent() && at && at->parent() == node->parent()) {
                auto taken = PF->Project()->Tree().takeNode(node);
                node = PF->Project()->Tree().insertNode(at->parent(), std::move(taken),
                                                        at->row() + 1);
            }
            at = node ? node : at;
        }
    }
    PF->announceTreeChange();
    PF->projectChanged();
    accept();
}

void TF_CutRecord::reject()
{
    // The saved markers belong to the data that was active in FormShow, so they are written back
    // only while that data is still active.
    if (EditRecord && EditRecord->ActiveData == OldActiveData) {
        TDendroData *d = EditRecord->DData();
        d->SetFirstAndLastValidRing(OldLeft, OldRight);
        d->UseMarker = OldUseMarker;
    }
    if (PF)
        PF->UpdateAll();
    QDialog::reject();
}
