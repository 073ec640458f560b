#pragma once
// A folder of low's own that is named like the floor above.
struct Inner {};
