/*
 * Holds one empty test, which passes once the included headers compile.
 */
#include "standings_page.h"
#include "html_text.h"
#include "standings_figures.h"

#include <gtest/gtest.h>
TEST(Placeholder, X) {}
