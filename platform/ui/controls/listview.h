// "SysListView32": the report-view list with its header.
#pragma once

namespace ctl {

// Registers the class under its documented name (done at every reset of the window system).
void RegisterListViewClass();

}  // namespace ctl
