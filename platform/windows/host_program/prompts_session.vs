# A session whose prompts the session driver must answer as the Linux stand-in does: the popup menus of the
# Table View (row-menu), message boxes (recalculate), dialogs (auto-analyze, results-copy), a Save As cancelled,
# and at the end a Save As that nothing answers, which fails its step.
open-sample
menu "Table View"
cell label B
enter "Prep 1"
cell channel B
enter 1
cell 1 A
enter 1e-9
cell 2 A
enter 3e-9
cell 3 A
enter 1e-8
point 30
cell 1 B
key F2
point 90
cell 2 B
key F2
point 150
cell 3 B
key F2
select 0 300
auto-analyze 1 20 55
table
row-menu 2 insert
table
row-menu 2 delete
table
copy
recalculate no
recalculate yes
table
analysis-view 3 B
drag-start 25
drag-stop 50
results-view
results-legend 1
results-option normalize on
results-copy parameters
fits
answer-save cancel
menu "Export to Text"
menu "Export to XML"
