# True when a source path belongs to the window layer (it may use Qt Widgets).
function(dorva_is_ui_path path out)
    if(path MATCHES "/(ui|widgets|workspace|shell)(/|$)")
        set(${out} TRUE PARENT_SCOPE)
    else()
        set(${out} FALSE PARENT_SCOPE)
    endif()
endfunction()
