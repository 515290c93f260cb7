#pragma once

// Shared by the resource script and the code that loads its resources.
#define TARNWELL_PROMPT_DIALOG 200
#define TARNWELL_PROMPT_TEXT 201
#define TARNWELL_PROMPT_ANSWER 202
