#include "page_style.h"

// ASCII only, so that its hash is the same whatever reads the file. Light by default; dark when
// the reader asks for it; black on white in print.
const std::string_view pageStyle = R"css(
:root{--bg:#ffffff;--fg:#1a1a1a;--muted:#5c5c5c;--rule:#d0d0d0;--up:#006d3a;--down:#b3261e}
@media (prefers-color-scheme:dark){:root{--bg:#15171a;--fg:#e8e8e8;--muted:#a8a8a8;--rule:#3d4046;--up:#6fd39b;--down:#ff8a80}}
html{background:var(--bg);color:var(--fg)}
body{margin:0 auto;max-width:60rem;padding:0 0.75rem 2rem;font:1rem/1.45 system-ui,-apple-system,"Segoe UI",Roboto,sans-serif}
h1{font-size:1.6rem;margin:1rem 0 0.25rem;overflow-wrap:anywhere}
h2{font-size:1.2rem;margin:1.5rem 0 0.5rem}
table{border-collapse:collapse;width:100%;font-variant-numeric:tabular-nums}
th,td{padding:0.3rem 0.4rem;border-bottom:1px solid var(--rule);text-align:right;vertical-align:top}
thead th{font-size:0.85rem;color:var(--muted);font-weight:600}
.race{text-align:left;overflow-wrap:anywhere;font-weight:normal}
.up{color:var(--up)}
.down{color:var(--down)}
.new,.same{color:var(--muted)}
@media (max-width:30rem){th,td{padding:0.25rem 0.2rem}table{font-size:0.9rem}}
@media print{:root{--bg:#ffffff;--fg:#000000;--muted:#333333;--rule:#999999;--up:#000000;--down:#000000}body{max-width:none}}
)css";
