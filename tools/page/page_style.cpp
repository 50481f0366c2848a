#include "page/page_style.h"

namespace talmira::tools {

// ASCII only, so that its hash is the same whatever reads the file. Light by default, dark when
// the reader asks for it, black on white in print. The races' colours c1 to c8 are Okabe and
// Ito's palette, the eighth (black) drawn in the text's colour; c9 to c11 are from Paul Tol's
// muted scheme, the two dark ones swapped for lighter ones of the same scheme on a dark ground.
// A race is followed by its anchor (#race-N:target, the anchors standing before the charts'
// figures) or, with a pointer, by hovering its line or legend entry: its lines drawn thicker, the
// others faded, and its legend entry underlined thicker while it is the target. The charts take the
// content's width and at least 624 px, at which their 13-unit text is 11 px high: on a narrower
// screen each scrolls in its region rather than shrink, and opens at its right end (the region
// right to left, the chart in it left to right), where the last turns and the labels stand.
const std::string_view pageStyle = R"css(
:root{--bg:#ffffff;--fg:#1a1a1a;--muted:#5c5c5c;--rule:#d6d6d6;--up:#006d3a;--down:#b3261e}
@media (prefers-color-scheme:dark){:root{--bg:#15171a;--fg:#e8e8e8;--muted:#a8a8a8;--rule:#3a3d43;--up:#6fd39b;--down:#ff8a80}}
html{background:var(--bg);color:var(--fg)}
body{margin:0 auto;max-width:60rem;padding:0 0.75rem 2rem;font:1rem/1.45 system-ui,-apple-system,"Segoe UI",Roboto,sans-serif}
h1{font-size:1.6rem;margin:1rem 0 0.25rem;overflow-wrap:anywhere}
h2{font-size:1.2rem;margin:1.5rem 0 0.5rem}
figure{margin:0}
figcaption{color:var(--muted);font-size:0.85rem}
table{border-collapse:collapse;width:100%;font-variant-numeric:tabular-nums}
th,td{padding:0.3rem 0.4rem;border-bottom:1px solid var(--rule);text-align:right;vertical-align:top}
thead th{font-size:0.85rem;color:var(--muted);font-weight:600}
caption{text-align:left;font-weight:600;padding:1rem 0 0.25rem}
:root{--link:#0b57d0;--mark:#fff0b3}
@media (prefers-color-scheme:dark){:root{--link:#8ab4f8;--mark:#433b14}}
a{color:var(--link)}
.race a{color:inherit}
.fresh,.files{margin:0;color:var(--muted)}
svg.form{display:block;width:2.5rem;height:0.75rem;margin-left:auto}
.form polyline{fill:none;stroke:var(--fg);stroke-width:4;stroke-linecap:round;stroke-linejoin:round}
summary{font-size:1.2rem;font-weight:600;margin:1.5rem 0 0.5rem;cursor:pointer}
.scroll{overflow-x:auto}
.every-turn{font-size:0.85rem}.every-turn td{white-space:nowrap}.every-turn th+th{overflow-wrap:anywhere}
@media (max-width:30rem){svg.form{width:1.75rem}thead th{font-size:0.75rem}}
body:has(#race-1:target) tr[data-race="1"],body:has(#race-2:target) tr[data-race="2"],body:has(#race-3:target) tr[data-race="3"],body:has(#race-4:target) tr[data-race="4"],body:has(#race-5:target) tr[data-race="5"],body:has(#race-6:target) tr[data-race="6"],body:has(#race-7:target) tr[data-race="7"],body:has(#race-8:target) tr[data-race="8"],body:has(#race-9:target) tr[data-race="9"],body:has(#race-10:target) tr[data-race="10"],body:has(#race-11:target) tr[data-race="11"]{background:var(--mark)}
.race{text-align:left;overflow-wrap:anywhere;font-weight:normal}
.up{color:var(--up)}
.down{color:var(--down)}
.new,.same{color:var(--muted)}
.chart-scroll{overflow-x:auto;direction:rtl}
svg.chart{display:block;width:100%;height:auto;min-width:624px;direction:ltr}
.chart text{font-size:13px;fill:var(--fg)}
.axis line{stroke:var(--muted);stroke-width:1}
.axis line.grid{stroke:var(--rule)}
.axis text{fill:var(--muted)}
.race polyline{fill:none;stroke:var(--c);stroke-width:2;stroke-linejoin:round}
.race use,.race .key,svg.key{fill:var(--c)}
.race use{stroke:var(--bg);stroke-width:1}
svg.key{width:0.9em;height:0.9em;vertical-align:-0.1em;margin-right:0.35em}
.legend{list-style:none;padding:0;margin:0.5rem 0;display:flex;flex-wrap:wrap;gap:0.25rem 1rem}
.legend li{overflow-wrap:anywhere}
.charts a{color:inherit}
.charts>:target~figure g.race{opacity:0.3}
#race-1:target~figure g[data-race="1"],#race-2:target~figure g[data-race="2"],#race-3:target~figure g[data-race="3"],#race-4:target~figure g[data-race="4"],#race-5:target~figure g[data-race="5"],#race-6:target~figure g[data-race="6"],#race-7:target~figure g[data-race="7"],#race-8:target~figure g[data-race="8"],#race-9:target~figure g[data-race="9"],#race-10:target~figure g[data-race="10"],#race-11:target~figure g[data-race="11"]{opacity:1}
#race-1:target~figure g[data-race="1"] polyline,#race-2:target~figure g[data-race="2"] polyline,#race-3:target~figure g[data-race="3"] polyline,#race-4:target~figure g[data-race="4"] polyline,#race-5:target~figure g[data-race="5"] polyline,#race-6:target~figure g[data-race="6"] polyline,#race-7:target~figure g[data-race="7"] polyline,#race-8:target~figure g[data-race="8"] polyline,#race-9:target~figure g[data-race="9"] polyline,#race-10:target~figure g[data-race="10"] polyline,#race-11:target~figure g[data-race="11"] polyline{stroke-width:4}
#race-1:target~figure li[data-race="1"] a,#race-2:target~figure li[data-race="2"] a,#race-3:target~figure li[data-race="3"] a,#race-4:target~figure li[data-race="4"] a,#race-5:target~figure li[data-race="5"] a,#race-6:target~figure li[data-race="6"] a,#race-7:target~figure li[data-race="7"] a,#race-8:target~figure li[data-race="8"] a,#race-9:target~figure li[data-race="9"] a,#race-10:target~figure li[data-race="10"] a,#race-11:target~figure li[data-race="11"] a{text-decoration-thickness:0.2em}
@media (hover:hover){.charts:has([data-race]:hover) g.race{opacity:0.3}
.charts:has([data-race="1"]:hover) g[data-race="1"],.charts:has([data-race="2"]:hover) g[data-race="2"],.charts:has([data-race="3"]:hover) g[data-race="3"],.charts:has([data-race="4"]:hover) g[data-race="4"],.charts:has([data-race="5"]:hover) g[data-race="5"],.charts:has([data-race="6"]:hover) g[data-race="6"],.charts:has([data-race="7"]:hover) g[data-race="7"],.charts:has([data-race="8"]:hover) g[data-race="8"],.charts:has([data-race="9"]:hover) g[data-race="9"],.charts:has([data-race="10"]:hover) g[data-race="10"],.charts:has([data-race="11"]:hover) g[data-race="11"]{opacity:1}
.charts:has([data-race="1"]:hover) g[data-race="1"] polyline,.charts:has([data-race="2"]:hover) g[data-race="2"] polyline,.charts:has([data-race="3"]:hover) g[data-race="3"] polyline,.charts:has([data-race="4"]:hover) g[data-race="4"] polyline,.charts:has([data-race="5"]:hover) g[data-race="5"] polyline,.charts:has([data-race="6"]:hover) g[data-race="6"] polyline,.charts:has([data-race="7"]:hover) g[data-race="7"] polyline,.charts:has([data-race="8"]:hover) g[data-race="8"] polyline,.charts:has([data-race="9"]:hover) g[data-race="9"] polyline,.charts:has([data-race="10"]:hover) g[data-race="10"] polyline,.charts:has([data-race="11"]:hover) g[data-race="11"] polyline{stroke-width:4}}
.c1{--c:#e69f00}.c2{--c:#56b4e9}.c3{--c:#009e73}.c4{--c:#f0e442}.c5{--c:#0072b2}.c6{--c:#d55e00}
.c7{--c:#cc79a7}.c8{--c:var(--fg)}.c9{--c:#882255}.c10{--c:#999933}.c11{--c:#332288}
@media (prefers-color-scheme:dark){.c9{--c:#cc6677}.c11{--c:#aa4499}}
.narrow{display:none}
@media (max-width:30rem){th,td{padding:0.25rem 0.15rem}table{font-size:0.85rem}.wide{display:none}.narrow{display:inline}}
@media print{:root{--bg:#ffffff;--fg:#000000;--muted:#333333;--rule:#999999;--up:#000000;--down:#000000}
.c9{--c:#882255}.c11{--c:#332288}body{max-width:none}html{print-color-adjust:exact}
section,figure{break-inside:avoid}}
@media print{:root{--link:#000000;--mark:#dddddd}}
)css";

}  // namespace talmira::tools
