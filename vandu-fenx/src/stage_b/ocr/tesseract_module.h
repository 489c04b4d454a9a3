#pragma once
// The C interface between fenx and its Tesseract module (libfenx-ocr.so),
// which holds the Tesseract and Leptonica libraries so that they are loaded
// only by runs that read text out of images. Nothing C++ crosses it.
#include <stddef.h>
#include <stdint.h>

extern "C" {

// What the engine read from one image. The module allocates every member;
// fenx_ocr_page_free releases them.
struct FenxOcrPage {
  // Width and height of each detected word box, in image pixels: 2 values a box.
  uint32_t* box_sizes;
  size_t box_count;
  // The recognised text lines, in the engine's order, as the engine wrote
  // them; lines for which the engine gave no text are left out.
  char** lines;
  size_t line_count;
  // The engine's message when a step failed.
  char* error;
};

// The step of fenx_ocr_read that failed.
enum FenxOcrStep {
  kFenxOcrOk = 0,
  kFenxOcrInput = 1,
  kFenxOcrPrepare = 2,
  kFenxOcrDetect = 3,
  kFenxOcrRecognize = 4
};

// What one read holds: a page, whose columns, blocks and lines the engine
// finds itself, or one line of text already cut out by another detector.
enum FenxOcrLayout { kFenxOcrPage = 0, kFenxOcrLine = 1 };

// A new engine from the bytes of a traineddata model, or null with a
// malloc'ed message in *error (free it with fenx_ocr_free_text).
typedef void* (*FenxOcrOpen)(const char* model, size_t model_size, const char* language, char** error);
// Reads an 8-bit RGB image (3 bytes a pixel, rows without padding) laid out
// as `layout` (a FenxOcrLayout) into *page; returns a FenxOcrStep. The page
// must be freed whatever the result.
typedef int (*FenxOcrRead)(void* engine, const uint8_t* rgb, uint32_t width, uint32_t height, int layout,
                           FenxOcrPage* page);
typedef void (*FenxOcrPageFree)(FenxOcrPage* page);
// 1 when the engine's dictionaries hold the word (UTF-8, as written), else 0.
typedef int (*FenxOcrKnownWord)(void* engine, const char* word);
typedef void (*FenxOcrClose)(void* engine);
typedef void (*FenxOcrFreeText)(char* text);

}  // extern "C"
