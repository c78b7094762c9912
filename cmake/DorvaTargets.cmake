# Shared precompiled headers: the Qt headers nearly every file pulls in.
set(DORVA_CORE_PCH
    <QtCore/QString>
    <QtCore/QStringList>
    <QtCore/QList>
    <QtCore/QHash>
    <QtCore/QObject>
    <QtCore/QDateTime>
    <QtGui/QColor>
    <vector>
    <memory>
    <string>
)
set(DORVA_UI_PCH
    ${DORVA_CORE_PCH}
    <QtWidgets/QWidget>
    <QtWidgets/QDialog>
    <QtWidgets/QLabel>
    <QtWidgets/QPushButton>
    <QtGui/QPainter>
)

# True when a source path belongs to the window layer (it may use Qt Widgets).
function(dorva_is_ui_path path out)
    if(path MATCHES "/(ui|widgets|workspace|shell)(/|$)")
        set(${out} TRUE PARENT_SCOPE)
    else()
        set(${out} FALSE PARENT_SCOPE)
    endif()
endfunction()
