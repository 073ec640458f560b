#pragma once
struct Low {};
