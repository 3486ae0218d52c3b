// The platform's own control classes ("Static", "Button", "ComboBox", "SysListView32", ...).
//
// RegisterBuiltinControlClasses is called by WindowSystem::Reset after the desktop, dialog and
// message-box classes exist; it registers each standard control with RegisterClass, under its
// documented class name, so that dialog templates (which name controls by class name or by the
// ordinals 0x0080 Button .. 0x0085 ComboBox) and CreateWindowEx find them like any program class.
// It is defined by the standard controls' source file; placeholder_controls.cpp holds a minimal
// "Static" and "Button" until the real ones replace it.
#pragma once

void RegisterBuiltinControlClasses();
