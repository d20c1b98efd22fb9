// SPDX-License-Identifier: MIT
#include "cpu/InstructionTable.h"

#include <iterator>

namespace quillon {

namespace {

// The constant part of an entry; the offsets are worked out by InitInstructionTable.
struct Definition {
  // Length of the whole instruction in bytes: the opcode, or prefix and second byte, plus the
  // value bytes of both operands. CE 05 has size 3: two opcode bytes and one byte for its cotIm8.
  // The rows of kDefinitions are filled in by position, so this field must stay first; Size and
  // Cycles have the same type, and the compiler would accept them swapped.
  std::int32_t Size;
  // Cycle count of the instruction, from 1 to 15 in the rows below. It is carried into the table
  // unchanged and takes no part in the size or offset arithmetic. SizesFitTheirOperands does not
  // read it either, so the build accepts any number here and an edit to this column has to be
  // checked by hand.
  std::int32_t Cycles;
  // What the instruction does, as the value that later selects its text in Mnemonics. Byte and
  // word forms are separate values, such as coADD in row 00 and coADDw in row C0, so a row has to
  // name the form that goes with its operands. Opcodes without an instruction hold coBAD here and
  // cotNone in both operands.
  TCPUOperation Operation;
  // The operand listed first, whose value bytes also come first in the code. In a conditional jump
  // or call it is the condition, and the value moves to the second place: E4 is coJRS with cotC
  // and cotIm8. The unconditional form F1 has cotIm8 here and cotNone after it. Code that looks
  // for the value of a jump therefore has to consider both operands.
  TCPUOperand Operand1;
  // The operand listed second, or cotNone when the instruction has one operand or none. In no row
  // is the first operand cotNone while this one is not; InstructionTemplateText relies on that,
  // because it writes the comma before this operand without looking at the first.
  TCPUOperand Operand2;
};

// One entry per instruction index: {Size, Cycles, Operation, Operand1, Operand2}. Every opcode that
// holds no instruction is BAD: one byte long on the one-byte page, two bytes (prefix and second
// byte) on the prefixed pages.
// clang-format off
constexpr Definition kDefinitions[] = {
  // One-byte opcodes: instruction index = opcode.
  /* 00-0F */
  {1,  2, coADD,      cotA,         cotA},         {1,  2, coADD,      cotA,         cotB},
  {2,  2, coADD,      cotA,         cotIm8},       {1,  2, coADD,      cotA,         cotRefHL},
  {2,  3, coADD,      cotA,         cotRefBRIm8},  {3,  4, coADD,      cotA,         cotRefIm16},
  {1,  2, coADD,      cotA,         cotRefIX},     {1,  2, coADD,      cotA,         cotRefIY},
  {1,  2, coADC,      cotA,         cotA},         {1,  2, coADC,      cotA,         cotB},
  {2,  2, coADC,      cotA,         cotIm8},       {1,  2, coADC,      cotA,         cotRefHL},
  {2,  3, coADC,      cotA,         cotRefBRIm8},  {3,  4, coADC,      cotA,         cotRefIm16},
  {1,  2, coADC,      cotA,         cotRefIX},     {1,  2, coADC,      cotA,         cotRefIY},
  /* 10-1F */
  {1,  2, coSUB,      cotA,         cotA},         {1,  2, coSUB,      cotA,         cotB},
  {2,  2, coSUB,      cotA,         cotIm8},       {1,  2, coSUB,      cotA,         cotRefHL},
  {2,  3, coSUB,      cotA,         cotRefBRIm8},  {3,  4, coSUB,      cotA,         cotRefIm16},
  {1,  2, coSUB,      cotA,         cotRefIX},     {1,  2, coSUB,      cotA,         cotRefIY},
  {1,  2, coSBC,      cotA,         cotA},         {1,  2, coSBC,      cotA,         cotB},
  {2,  2, coSBC,      cotA,         cotIm8},       {1,  2, coSBC,      cotA,         cotRefHL},
  {2,  3, coSBC,      cotA,         cotRefBRIm8},  {3,  4, coSBC,      cotA,         cotRefIm16},
  {1,  2, coSBC,      cotA,         cotRefIX},     {1,  2, coSBC,      cotA,         cotRefIY},
  /* 20-2F */
  {1,  2, coAND,      cotA,         cotA},         {1,  2, coAND,      cotA,         cotB},
  {2,  2, coAND,      cotA,         cotIm8},       {1,  2, coAND,      cotA,         cotRefHL},
  {2,  3, coAND,      cotA,         cotRefBRIm8},  {3,  4, coAND,      cotA,         cotRefIm16},
  {1,  2, coAND,      cotA,         cotRefIX},     {1,  2, coAND,      cotA,         cotRefIY},
  {1,  2, coOR,       cotA,         cotA},         {1,  2, coOR,       cotA,         cotB},
  {2,  2, coOR,       cotA,         cotIm8},       {1,  2, coOR,       cotA,         cotRefHL},
  {2,  3, coOR,       cotA,         cotRefBRIm8},  {3,  4, coOR,       cotA,         cotRefIm16},
  {1,  2, coOR,       cotA,         cotRefIX},     {1,  2, coOR,       cotA,         cotRefIY},
  /* 30-3F */
  {1,  2, coCP,       cotA,         cotA},         {1,  2, coCP,       cotA,         cotB},
  {2,  2, coCP,       cotA,         cotIm8},       {1,  2, coCP,       cotA,         cotRefHL},
  {2,  3, coCP,       cotA,         cotRefBRIm8},  {3,  4, coCP,       cotA,         cotRefIm16},
  {1,  2, coCP,       cotA,         cotRefIX},     {1,  2, coCP,       cotA,         cotRefIY},
  {1,  2, coXOR,      cotA,         cotA},         {1,  2, coXOR,      cotA,         cotB},
  {2,  2, coXOR,      cotA,         cotIm8},       {1,  2, coXOR,      cotA,         cotRefHL},
  {2,  3, coXOR,      cotA,         cotRefBRIm8},  {3,  4, coXOR,      cotA,         cotRefIm16},
  {1,  2, coXOR,      cotA,         cotRefIX},     {1,  2, coXOR,      cotA,         cotRefIY},
  /* 40-4F */
  {1,  1, coLD,       cotA,         cotA},         {1,  1, coLD,       cotA,         cotB},
  {1,  1, coLD,       cotA,         cotL},         {1,  1, coLD,       cotA,         cotH},
  {2,  3, coLD,       cotA,         cotRefBRIm8},  {1,  2, coLD,       cotA,         cotRefHL},
  {1,  2, coLD,       cotA,         cotRefIX},     {1,  2, coLD,       cotA,         cotRefIY},
  {1,  1, coLD,       cotB,         cotA},         {1,  1, coLD,       cotB,         cotB},
  {1,  1, coLD,       cotB,         cotL},         {1,  1, coLD,       cotB,         cotH},
  {2,  3, coLD,       cotB,         cotRefBRIm8},  {1,  2, coLD,       cotB,         cotRefHL},
  {1,  2, coLD,       cotB,         cotRefIX},     {1,  2, coLD,       cotB,         cotRefIY},
  /* 50-5F */
  {1,  1, coLD,       cotL,         cotA},         {1,  1, coLD,       cotL,         cotB},
  {1,  1, coLD,       cotL,         cotL},         {1,  1, coLD,       cotL,         cotH},
  {2,  3, coLD,       cotL,         cotRefBRIm8},  {1,  2, coLD,       cotL,         cotRefHL},
  {1,  2, coLD,       cotL,         cotRefIX},     {1,  2, coLD,       cotL,         cotRefIY},
  {1,  1, coLD,       cotH,         cotA},         {1,  1, coLD,       cotH,         cotB},
  {1,  1, coLD,       cotH,         cotL},         {1,  1, coLD,       cotH,         cotH},
  {2,  3, coLD,       cotH,         cotRefBRIm8},  {1,  2, coLD,       cotH,         cotRefHL},
  {1,  2, coLD,       cotH,         cotRefIX},     {1,  2, coLD,       cotH,         cotRefIY},
  /* 60-6F */
  {1,  2, coLD,       cotRefIX,     cotA},         {1,  2, coLD,       cotRefIX,     cotB},
  {1,  2, coLD,       cotRefIX,     cotL},         {1,  2, coLD,       cotRefIX,     cotH},
  {2,  4, coLD,       cotRefIX,     cotRefBRIm8},  {1,  3, coLD,       cotRefIX,     cotRefHL},
  {1,  3, coLD,       cotRefIX,     cotRefIX},     {1,  3, coLD,       cotRefIX,     cotRefIY},
  {1,  2, coLD,       cotRefHL,     cotA},         {1,  2, coLD,       cotRefHL,     cotB},
  {1,  2, coLD,       cotRefHL,     cotL},         {1,  2, coLD,       cotRefHL,     cotH},
  {2,  4, coLD,       cotRefHL,     cotRefBRIm8},  {1,  3, coLD,       cotRefHL,     cotRefHL},
  {1,  3, coLD,       cotRefHL,     cotRefIX},     {1,  3, coLD,       cotRefHL,     cotRefIY},
  /* 70-7F */
  {1,  2, coLD,       cotRefIY,     cotA},         {1,  2, coLD,       cotRefIY,     cotB},
  {1,  2, coLD,       cotRefIY,     cotL},         {1,  2, coLD,       cotRefIY,     cotH},
  {2,  4, coLD,       cotRefIY,     cotRefBRIm8},  {1,  3, coLD,       cotRefIY,     cotRefHL},
  {1,  3, coLD,       cotRefIY,     cotRefIX},     {1,  3, coLD,       cotRefIY,     cotRefIY},
  {2,  3, coLD,       cotRefBRIm8,  cotA},         {2,  3, coLD,       cotRefBRIm8,  cotB},
  {2,  3, coLD,       cotRefBRIm8,  cotL},         {2,  3, coLD,       cotRefBRIm8,  cotH},
  {1,  2, coBAD,      cotNone,      cotNone},      {2,  4, coLD,       cotRefBRIm8,  cotRefHL},
  {2,  4, coLD,       cotRefBRIm8,  cotRefIX},     {2,  4, coLD,       cotRefBRIm8,  cotRefIY},
  /* 80-8F */
  {1,  2, coINC,      cotA,         cotNone},      {1,  2, coINC,      cotB,         cotNone},
  {1,  2, coINC,      cotL,         cotNone},      {1,  2, coINC,      cotH,         cotNone},
  {1,  2, coINC,      cotBR,        cotNone},      {2,  4, coINC,      cotRefBRIm8,  cotNone},
  {1,  3, coINC,      cotRefHL,     cotNone},      {1,  2, coINCw,     cotSP,        cotNone},
  {1,  2, coDEC,      cotA,         cotNone},      {1,  2, coDEC,      cotB,         cotNone},
  {1,  2, coDEC,      cotL,         cotNone},      {1,  2, coDEC,      cotH,         cotNone},
  {1,  2, coDEC,      cotBR,        cotNone},      {2,  4, coDEC,      cotRefBRIm8,  cotNone},
  {1,  3, coDEC,      cotRefHL,     cotNone},      {1,  2, coDECw,     cotSP,        cotNone},
  /* 90-9F */
  {1,  2, coINCw,     cotBA,        cotNone},      {1,  2, coINCw,     cotHL,        cotNone},
  {1,  2, coINCw,     cotIX,        cotNone},      {1,  2, coINCw,     cotIY,        cotNone},
  {1,  2, coBIT,      cotA,         cotB},         {2,  3, coBIT,      cotRefHL,     cotIm8},
  {2,  2, coBIT,      cotA,         cotIm8},       {2,  2, coBIT,      cotB,         cotIm8},
  {1,  2, coDECw,     cotBA,        cotNone},      {1,  2, coDECw,     cotHL,        cotNone},
  {1,  2, coDECw,     cotIX,        cotNone},      {1,  2, coDECw,     cotIY,        cotNone},
  {2,  2, coAND,      cotSC,        cotIm8},       {2,  2, coOR,       cotSC,        cotIm8},
  {2,  2, coXOR,      cotSC,        cotIm8},       {2,  3, coLD,       cotSC,        cotIm8},
  /* A0-AF */
  {1,  4, coPUSHw,    cotBA,        cotNone},      {1,  4, coPUSHw,    cotHL,        cotNone},
  {1,  4, coPUSHw,    cotIX,        cotNone},      {1,  4, coPUSHw,    cotIY,        cotNone},
  {1,  3, coPUSH,     cotBR,        cotNone},      {1,  3, coPUSH,     cotEP,        cotNone},
  {1,  4, coPUSHw,    cotIP,        cotNone},      {1,  3, coPUSH,     cotSC,        cotNone},
  {1,  3, coPOPw,     cotBA,        cotNone},      {1,  3, coPOPw,     cotHL,        cotNone},
  {1,  3, coPOPw,     cotIX,        cotNone},      {1,  3, coPOPw,     cotIY,        cotNone},
  {1,  2, coPOP,      cotBR,        cotNone},      {1,  2, coPOP,      cotEP,        cotNone},
  {1,  3, coPOPw,     cotIP,        cotNone},      {1,  2, coPOP,      cotSC,        cotNone},
  /* B0-BF */
  {2,  2, coLD,       cotA,         cotIm8},       {2,  2, coLD,       cotB,         cotIm8},
  {2,  2, coLD,       cotL,         cotIm8},       {2,  2, coLD,       cotH,         cotIm8},
  {2,  2, coLD,       cotBR,        cotIm8},       {2,  3, coLD,       cotRefHL,     cotIm8},
  {2,  3, coLD,       cotRefIX,     cotIm8},       {2,  3, coLD,       cotRefIY,     cotIm8},
  {3,  3, coLDw,      cotBA,        cotRefIm16},   {3,  3, coLDw,      cotHL,        cotRefIm16},
  {3,  3, coLDw,      cotIX,        cotRefIm16},   {3,  3, coLDw,      cotIY,        cotRefIm16},
  {3,  5, coLDw,      cotRefIm16,   cotBA},        {3,  5, coLDw,      cotRefIm16,   cotHL},
  {3,  5, coLDw,      cotRefIm16,   cotIX},        {3,  5, coLDw,      cotRefIm16,   cotIY},
  /* C0-CF */
  {3,  3, coADDw,     cotBA,        cotIm16},      {3,  3, coADDw,     cotHL,        cotIm16},
  {3,  3, coADDw,     cotIX,        cotIm16},      {3,  3, coADDw,     cotIY,        cotIm16},
  {3,  3, coLDw,      cotBA,        cotIm16},      {3,  3, coLDw,      cotHL,        cotIm16},
  {3,  3, coLDw,      cotIX,        cotIm16},      {3,  3, coLDw,      cotIY,        cotIm16},
  {1,  3, coEXw,      cotBA,        cotHL},        {1,  3, coEXw,      cotBA,        cotIX},
  {1,  3, coEXw,      cotBA,        cotIY},        {1,  3, coEXw,      cotBA,        cotSP},
  {1,  2, coEX,       cotA,         cotB},         {1,  3, coEX,       cotA,         cotRefHL},
  {1,  2, coBAD,      cotNone,      cotNone},      {1,  2, coBAD,      cotNone,      cotNone},
  /* D0-DF */
  {3,  3, coSUBw,     cotBA,        cotIm16},      {3,  3, coSUBw,     cotHL,        cotIm16},
  {3,  3, coSUBw,     cotIX,        cotIm16},      {3,  3, coSUBw,     cotIY,        cotIm16},
  {3,  3, coCPw,      cotBA,        cotIm16},      {3,  3, coCPw,      cotHL,        cotIm16},
  {3,  3, coCPw,      cotIX,        cotIm16},      {3,  3, coCPw,      cotIY,        cotIm16},
  {3,  5, coAND,      cotRefBRIm8,  cotIm8},       {3,  5, coOR,       cotRefBRIm8,  cotIm8},
  {3,  5, coXOR,      cotRefBRIm8,  cotIm8},       {3,  4, coCP,       cotRefBRIm8,  cotIm8},
  {3,  4, coBIT,      cotRefBRIm8,  cotIm8},       {3,  4, coLD,       cotRefBRIm8,  cotIm8},
  {1,  2, coPACK,     cotNone,      cotNone},      {1,  2, coUPCK,     cotNone,      cotNone},
  /* E0-EF */
  {2,  2, coCARS,     cotC,         cotIm8},       {2,  2, coCARS,     cotNC,        cotIm8},
  {2,  2, coCARS,     cotZ,         cotIm8},       {2,  2, coCARS,     cotNZ,        cotIm8},
  {2,  2, coJRS,      cotC,         cotIm8},       {2,  2, coJRS,      cotNC,        cotIm8},
  {2,  2, coJRS,      cotZ,         cotIm8},       {2,  2, coJRS,      cotNZ,        cotIm8},
  {3,  3, coCARL,     cotC,         cotIm16},      {3,  3, coCARL,     cotNC,        cotIm16},
  {3,  3, coCARL,     cotZ,         cotIm16},      {3,  3, coCARL,     cotNZ,        cotIm16},
  {3,  3, coJRL,      cotC,         cotIm16},      {3,  3, coJRL,      cotNC,        cotIm16},
  {3,  3, coJRL,      cotZ,         cotIm16},      {3,  3, coJRL,      cotNZ,        cotIm16},
  /* F0-FF */
  {2,  4, coCARS,     cotIm8,       cotNone},      {2,  2, coJRS,      cotIm8,       cotNone},
  {3,  5, coCARL,     cotIm16,      cotNone},      {3,  3, coJRL,      cotIm16,      cotNone},
  {1,  2, coJP,       cotHL,        cotNone},      {2,  4, coDJR,      cotNZ,        cotIm8},
  {1,  2, coSWAP,     cotA,         cotNone},      {1,  3, coSWAP,     cotRefHL,     cotNone},
  {1,  3, coRET,      cotNone,      cotNone},      {1,  4, coRETE,     cotNone,      cotNone},
  {1,  5, coRETS,     cotNone,      cotNone},      {3,  7, coCALL,     cotRefIm16,   cotNone},
  {2,  7, coINT,      cotIm8,       cotNone},      {2,  4, coJP,       cotIm8,       cotNone},
  {1,  2, coBAD,      cotNone,      cotNone},      {1,  2, coNOP,      cotNone,      cotNone},

  // After the prefix 0xCE: instruction index = 256 + second byte.
  /* CE 00-0F */
  {3,  4, coADD,      cotA,         cotRefIX_Im8}, {3,  4, coADD,      cotA,         cotRefIY_Im8},
  {2,  4, coADD,      cotA,         cotRefIX_L},   {2,  4, coADD,      cotA,         cotRefIY_L},
  {2,  4, coADD,      cotRefHL,     cotA},         {3,  5, coADD,      cotRefHL,     cotIm8},
  {2,  5, coADD,      cotRefHL,     cotRefIX},     {2,  5, coADD,      cotRefHL,     cotRefIY},
  {3,  4, coADC,      cotA,         cotRefIX_Im8}, {3,  4, coADC,      cotA,         cotRefIY_Im8},
  {2,  4, coADC,      cotA,         cotRefIX_L},   {2,  4, coADC,      cotA,         cotRefIY_L},
  {2,  4, coADC,      cotRefHL,     cotA},         {3,  5, coADC,      cotRefHL,     cotIm8},
  {2,  5, coADC,      cotRefHL,     cotRefIX},     {2,  5, coADC,      cotRefHL,     cotRefIY},
  /* CE 10-1F */
  {3,  4, coSUB,      cotA,         cotRefIX_Im8}, {3,  4, coSUB,      cotA,         cotRefIY_Im8},
  {2,  4, coSUB,      cotA,         cotRefIX_L},   {2,  4, coSUB,      cotA,         cotRefIY_L},
  {2,  4, coSUB,      cotRefHL,     cotA},         {3,  5, coSUB,      cotRefHL,     cotIm8},
  {2,  5, coSUB,      cotRefHL,     cotRefIX},     {2,  5, coSUB,      cotRefHL,     cotRefIY},
  {3,  4, coSBC,      cotA,         cotRefIX_Im8}, {3,  4, coSBC,      cotA,         cotRefIY_Im8},
  {2,  4, coSBC,      cotA,         cotRefIX_L},   {2,  4, coSBC,      cotA,         cotRefIY_L},
  {2,  4, coSBC,      cotRefHL,     cotA},         {3,  5, coSBC,      cotRefHL,     cotIm8},
  {2,  5, coSBC,      cotRefHL,     cotRefIX},     {2,  5, coSBC,      cotRefHL,     cotRefIY},
  /* CE 20-2F */
  {3,  4, coAND,      cotA,         cotRefIX_Im8}, {3,  4, coAND,      cotA,         cotRefIY_Im8},
  {2,  4, coAND,      cotA,         cotRefIX_L},   {2,  4, coAND,      cotA,         cotRefIY_L},
  {2,  4, coAND,      cotRefHL,     cotA},         {3,  5, coAND,      cotRefHL,     cotIm8},
  {2,  5, coAND,      cotRefHL,     cotRefIX},     {2,  5, coAND,      cotRefHL,     cotRefIY},
  {3,  4, coOR,       cotA,         cotRefIX_Im8}, {3,  4, coOR,       cotA,         cotRefIY_Im8},
  {2,  4, coOR,       cotA,         cotRefIX_L},   {2,  4, coOR,       cotA,         cotRefIY_L},
  {2,  4, coOR,       cotRefHL,     cotA},         {3,  5, coOR,       cotRefHL,     cotIm8},
  {2,  5, coOR,       cotRefHL,     cotRefIX},     {2,  5, coOR,       cotRefHL,     cotRefIY},
  /* CE 30-3F */
  {3,  4, coCP,       cotA,         cotRefIX_Im8}, {3,  4, coCP,       cotA,         cotRefIY_Im8},
  {2,  4, coCP,       cotA,         cotRefIX_L},   {2,  4, coCP,       cotA,         cotRefIY_L},
  {2,  3, coCP,       cotRefHL,     cotA},         {3,  4, coCP,       cotRefHL,     cotIm8},
  {2,  4, coCP,       cotRefHL,     cotRefIX},     {2,  4, coCP,       cotRefHL,     cotRefIY},
  {3,  4, coXOR,      cotA,         cotRefIX_Im8}, {3,  4, coXOR,      cotA,         cotRefIY_Im8},
  {2,  4, coXOR,      cotA,         cotRefIX_L},   {2,  4, coXOR,      cotA,         cotRefIY_L},
  {2,  4, coXOR,      cotRefHL,     cotA},         {3,  5, coXOR,      cotRefHL,     cotIm8},
  {2,  5, coXOR,      cotRefHL,     cotRefIX},     {2,  5, coXOR,      cotRefHL,     cotRefIY},
  /* CE 40-4F */
  {3,  4, coLD,       cotA,         cotRefIX_Im8}, {3,  4, coLD,       cotA,         cotRefIY_Im8},
  {2,  4, coLD,       cotA,         cotRefIX_L},   {2,  4, coLD,       cotA,         cotRefIY_L},
  {3,  4, coLD,       cotRefIX_Im8, cotA},         {3,  4, coLD,       cotRefIY_Im8, cotA},
  {2,  4, coLD,       cotRefIX_L,   cotA},         {2,  4, coLD,       cotRefIY_L,   cotA},
  {3,  4, coLD,       cotB,         cotRefIX_Im8}, {3,  4, coLD,       cotB,         cotRefIY_Im8},
  {2,  4, coLD,       cotB,         cotRefIX_L},   {2,  4, coLD,       cotB,         cotRefIY_L},
  {3,  4, coLD,       cotRefIX_Im8, cotB},         {3,  4, coLD,       cotRefIY_Im8, cotB},
  {2,  4, coLD,       cotRefIX_L,   cotB},         {2,  4, coLD,       cotRefIY_L,   cotB},
  /* CE 50-5F */
  {3,  4, coLD,       cotL,         cotRefIX_Im8}, {3,  4, coLD,       cotL,         cotRefIY_Im8},
  {2,  4, coLD,       cotL,         cotRefIX_L},   {2,  4, coLD,       cotL,         cotRefIY_L},
  {3,  4, coLD,       cotRefIX_Im8, cotL},         {3,  4, coLD,       cotRefIY_Im8, cotL},
  {2,  4, coLD,       cotRefIX_L,   cotL},         {2,  4, coLD,       cotRefIY_L,   cotL},
  {3,  4, coLD,       cotH,         cotRefIX_Im8}, {3,  4, coLD,       cotH,         cotRefIY_Im8},
  {2,  4, coLD,       cotH,         cotRefIX_L},   {2,  4, coLD,       cotH,         cotRefIY_L},
  {3,  4, coLD,       cotRefIX_Im8, cotH},         {3,  4, coLD,       cotRefIY_Im8, cotH},
  {2,  4, coLD,       cotRefIX_L,   cotH},         {2,  4, coLD,       cotRefIY_L,   cotH},
  /* CE 60-6F */
  {3,  5, coLD,       cotRefHL,     cotRefIX_Im8}, {3,  5, coLD,       cotRefHL,     cotRefIY_Im8},
  {2,  5, coLD,       cotRefHL,     cotRefIX_L},   {2,  5, coLD,       cotRefHL,     cotRefIY_L},
  {2,  2, coBAD,      cotNone,      cotNone},      {2,  2, coBAD,      cotNone,      cotNone},
  {2,  2, coBAD,      cotNone,      cotNone},      {2,  2, coBAD,      cotNone,      cotNone},
  {3,  5, coLD,       cotRefIX,     cotRefIX_Im8}, {3,  5, coLD,       cotRefIX,     cotRefIY_Im8},
  {2,  5, coLD,       cotRefIX,     cotRefIX_L},   {2,  5, coLD,       cotRefIX,     cotRefIY_L},
  {2,  2, coBAD,      cotNone,      cotNone},      {2,  2, coBAD,      cotNone,      cotNone},
  {2,  2, coBAD,      cotNone,      cotNone},      {2,  2, coBAD,      cotNone,      cotNone},
  /* CE 70-7F */
  {2,  2, coBAD,      cotNone,      cotNone},      {2,  2, coBAD,      cotNone,      cotNone},
  {2,  2, coBAD,      cotNone,      cotNone},      {2,  2, coBAD,      cotNone,      cotNone},
  {2,  2, coBAD,      cotNone,      cotNone},      {2,  2, coBAD,      cotNone,      cotNone},
  {2,  2, coBAD,      cotNone,      cotNone},      {2,  2, coBAD,      cotNone,      cotNone},
  {3,  5, coLD,       cotRefIY,     cotRefIX_Im8}, {3,  5, coLD,       cotRefIY,     cotRefIY_Im8},
  {2,  5, coLD,       cotRefIY,     cotRefIX_L},   {2,  5, coLD,       cotRefIY,     cotRefIY_L},
  {2,  2, coBAD,      cotNone,      cotNone},      {2,  2, coBAD,      cotNone,      cotNone},
  {2,  2, coBAD,      cotNone,      cotNone},      {2,  2, coBAD,      cotNone,      cotNone},
  /* CE 80-8F */
  {2,  3, coSLA,      cotA,         cotNone},      {2,  3, coSLA,      cotB,         cotNone},
  {3,  5, coSLA,      cotRefBRIm8,  cotNone},      {2,  4, coSLA,      cotRefHL,     cotNone},
  {2,  3, coSLL,      cotA,         cotNone},      {2,  3, coSLL,      cotB,         cotNone},
  {3,  5, coSLL,      cotRefBRIm8,  cotNone},      {2,  4, coSLL,      cotRefHL,     cotNone},
  {2,  3, coSRA,      cotA,         cotNone},      {2,  3, coSRA,      cotB,         cotNone},
  {3,  5, coSRA,      cotRefBRIm8,  cotNone},      {2,  4, coSRA,      cotRefHL,     cotNone},
  {2,  3, coSRL,      cotA,         cotNone},      {2,  3, coSRL,      cotB,         cotNone},
  {3,  5, coSRL,      cotRefBRIm8,  cotNone},      {2,  4, coSRL,      cotRefHL,     cotNone},
  /* CE 90-9F */
  {2,  3, coRL,       cotA,         cotNone},      {2,  3, coRL,       cotB,         cotNone},
  {3,  5, coRL,       cotRefBRIm8,  cotNone},      {2,  4, coRL,       cotRefHL,     cotNone},
  {2,  3, coRLC,      cotA,         cotNone},      {2,  3, coRLC,      cotB,         cotNone},
  {3,  5, coRLC,      cotRefBRIm8,  cotNone},      {2,  4, coRLC,      cotRefHL,     cotNone},
  {2,  3, coRR,       cotA,         cotNone},      {2,  3, coRR,       cotB,         cotNone},
  {3,  5, coRR,       cotRefBRIm8,  cotNone},      {2,  4, coRR,       cotRefHL,     cotNone},
  {2,  3, coRRC,      cotA,         cotNone},      {2,  3, coRRC,      cotB,         cotNone},
  {3,  5, coRRC,      cotRefBRIm8,  cotNone},      {2,  4, coRRC,      cotRefHL,     cotNone},
  /* CE A0-AF */
  {2,  3, coCPL,      cotA,         cotNone},      {2,  3, coCPL,      cotB,         cotNone},
  {3,  5, coCPL,      cotRefBRIm8,  cotNone},      {2,  4, coCPL,      cotRefHL,     cotNone},
  {2,  3, coNEG,      cotA,         cotNone},      {2,  3, coNEG,      cotB,         cotNone},
  {3,  5, coNEG,      cotRefBRIm8,  cotNone},      {2,  4, coNEG,      cotRefHL,     cotNone},
  {2,  3, coSEP,      cotNone,      cotNone},      {2,  2, coBAD,      cotNone,      cotNone},
  {2,  2, coBAD,      cotNone,      cotNone},      {2,  2, coBAD,      cotNone,      cotNone},
  {2,  2, coBAD,      cotNone,      cotNone},      {2,  2, coBAD,      cotNone,      cotNone},
  {2,  3, coHALT,     cotNone,      cotNone},      {2,  3, coSLP,      cotNone,      cotNone},
  /* CE B0-BF */
  {3,  2, coAND,      cotB,         cotIm8},       {3,  2, coAND,      cotL,         cotIm8},
  {3,  2, coAND,      cotH,         cotIm8},       {2,  2, coBAD,      cotNone,      cotNone},
  {3,  3, coOR,       cotB,         cotIm8},       {3,  3, coOR,       cotL,         cotIm8},
  {3,  3, coOR,       cotH,         cotIm8},       {2,  2, coBAD,      cotNone,      cotNone},
  {3,  3, coXOR,      cotB,         cotIm8},       {3,  3, coXOR,      cotL,         cotIm8},
  {3,  3, coXOR,      cotH,         cotIm8},       {2,  2, coBAD,      cotNone,      cotNone},
  {3,  3, coCP,       cotB,         cotIm8},       {3,  3, coCP,       cotL,         cotIm8},
  {3,  3, coCP,       cotH,         cotIm8},       {3,  3, coCP,       cotBR,        cotIm8},
  /* CE C0-CF */
  {2,  2, coLD,       cotA,         cotBR},        {2,  2, coLD,       cotA,         cotSC},
  {2,  2, coLD,       cotBR,        cotA},         {2,  3, coLD,       cotSC,        cotA},
  {3,  4, coLD,       cotNB,        cotIm8},       {3,  3, coLD,       cotEP,        cotIm8},
  {3,  3, coLD,       cotXP,        cotIm8},       {3,  3, coLD,       cotYP,        cotIm8},
  {2,  2, coLD,       cotA,         cotNB},        {2,  2, coLD,       cotA,         cotEP},
  {2,  2, coLD,       cotA,         cotXP},        {2,  2, coLD,       cotA,         cotYP},
  {2,  3, coLD,       cotNB,        cotA},         {2,  2, coLD,       cotEP,        cotA},
  {2,  2, coLD,       cotXP,        cotA},         {2,  2, coLD,       cotYP,        cotA},
  /* CE D0-DF */
  {4,  5, coLD,       cotA,         cotRefIm16},   {4,  5, coLD,       cotB,         cotRefIm16},
  {4,  5, coLD,       cotL,         cotRefIm16},   {4,  5, coLD,       cotH,         cotRefIm16},
  {4,  5, coLD,       cotRefIm16,   cotA},         {4,  5, coLD,       cotRefIm16,   cotB},
  {4,  5, coLD,       cotRefIm16,   cotL},         {4,  5, coLD,       cotRefIm16,   cotH},
  {2, 12, coMLT,      cotNone,      cotNone},      {2, 13, coDIV,      cotNone,      cotNone},
  {2,  2, coBAD,      cotNone,      cotNone},      {2,  2, coBAD,      cotNone,      cotNone},
  {2,  2, coBAD,      cotNone,      cotNone},      {2,  2, coBAD,      cotNone,      cotNone},
  {2,  2, coBAD,      cotNone,      cotNone},      {2,  2, coBAD,      cotNone,      cotNone},
  /* CE E0-EF */
  {3,  3, coJRS,      cotLT,        cotIm8},       {3,  3, coJRS,      cotLE,        cotIm8},
  {3,  3, coJRS,      cotGT,        cotIm8},       {3,  3, coJRS,      cotGE,        cotIm8},
  {3,  3, coJRS,      cotV,         cotIm8},       {3,  3, coJRS,      cotNV,        cotIm8},
  {3,  3, coJRS,      cotP,         cotIm8},       {3,  3, coJRS,      cotM,         cotIm8},
  {3,  3, coJRS,      cotF0,        cotIm8},       {3,  3, coJRS,      cotF1,        cotIm8},
  {3,  3, coJRS,      cotF2,        cotIm8},       {3,  3, coJRS,      cotF3,        cotIm8},
  {3,  3, coJRS,      cotNF0,       cotIm8},       {3,  3, coJRS,      cotNF1,       cotIm8},
  {3,  3, coJRS,      cotNF2,       cotIm8},       {3,  3, coJRS,      cotNF3,       cotIm8},
  /* CE F0-FF */
  {3,  3, coCARS,     cotLT,        cotIm8},       {3,  3, coCARS,     cotLE,        cotIm8},
  {3,  3, coCARS,     cotGT,        cotIm8},       {3,  3, coCARS,     cotGE,        cotIm8},
  {3,  3, coCARS,     cotV,         cotIm8},       {3,  3, coCARS,     cotNV,        cotIm8},
  {3,  3, coCARS,     cotP,         cotIm8},       {3,  3, coCARS,     cotM,         cotIm8},
  {3,  3, coCARS,     cotF0,        cotIm8},       {3,  3, coCARS,     cotF1,        cotIm8},
  {3,  3, coCARS,     cotF2,        cotIm8},       {3,  3, coCARS,     cotF3,        cotIm8},
  {3,  3, coCARS,     cotNF0,       cotIm8},       {3,  3, coCARS,     cotNF1,       cotIm8},
  {3,  3, coCARS,     cotNF2,       cotIm8},       {3,  3, coCARS,     cotNF3,       cotIm8},

  // After the prefix 0xCF: instruction index = 512 + second byte.
  /* CF 00-0F */
  {2,  4, coADDw,     cotBA,        cotBA},        {2,  4, coADDw,     cotBA,        cotHL},
  {2,  4, coADDw,     cotBA,        cotIX},        {2,  4, coADDw,     cotBA,        cotIY},
  {2,  4, coADCw,     cotBA,        cotBA},        {2,  4, coADCw,     cotBA,        cotHL},
  {2,  4, coADCw,     cotBA,        cotIX},        {2,  4, coADCw,     cotBA,        cotIY},
  {2,  4, coSUBw,     cotBA,        cotBA},        {2,  4, coSUBw,     cotBA,        cotHL},
  {2,  4, coSUBw,     cotBA,        cotIX},        {2,  4, coSUBw,     cotBA,        cotIY},
  {2,  4, coSBCw,     cotBA,        cotBA},        {2,  4, coSBCw,     cotBA,        cotHL},
  {2,  4, coSBCw,     cotBA,        cotIX},        {2,  4, coSBCw,     cotBA,        cotIY},
  /* CF 10-1F */
  {2,  2, coBAD,      cotNone,      cotNone},      {2,  2, coBAD,      cotNone,      cotNone},
  {2,  2, coBAD,      cotNone,      cotNone},      {2,  2, coBAD,      cotNone,      cotNone},
  {2,  2, coBAD,      cotNone,      cotNone},      {2,  2, coBAD,      cotNone,      cotNone},
  {2,  2, coBAD,      cotNone,      cotNone},      {2,  2, coBAD,      cotNone,      cotNone},
  {2,  4, coCPw,      cotBA,        cotBA},        {2,  4, coCPw,      cotBA,        cotHL},
  {2,  4, coCPw,      cotBA,        cotIX},        {2,  4, coCPw,      cotBA,        cotIY},
  {2,  2, coBAD,      cotNone,      cotNone},      {2,  2, coBAD,      cotNone,      cotNone},
  {2,  2, coBAD,      cotNone,      cotNone},      {2,  2, coBAD,      cotNone,      cotNone},
  /* CF 20-2F */
  {2,  4, coADDw,     cotHL,        cotBA},        {2,  4, coADDw,     cotHL,        cotHL},
  {2,  4, coADDw,     cotHL,        cotIX},        {2,  4, coADDw,     cotHL,        cotIY},
  {2,  4, coADCw,     cotHL,        cotBA},        {2,  4, coADCw,     cotHL,        cotHL},
  {2,  4, coADCw,     cotHL,        cotIX},        {2,  4, coADCw,     cotHL,        cotIY},
  {2,  4, coSUBw,     cotHL,        cotBA},        {2,  4, coSUBw,     cotHL,        cotHL},
  {2,  4, coSUBw,     cotHL,        cotIX},        {2,  4, coSUBw,     cotHL,        cotIY},
  {2,  4, coSBCw,     cotHL,        cotBA},        {2,  4, coSBCw,     cotHL,        cotHL},
  {2,  4, coSBCw,     cotHL,        cotIX},        {2,  4, coSBCw,     cotHL,        cotIY},
  /* CF 30-3F */
  {2,  2, coBAD,      cotNone,      cotNone},      {2,  2, coBAD,      cotNone,      cotNone},
  {2,  2, coBAD,      cotNone,      cotNone},      {2,  2, coBAD,      cotNone,      cotNone},
  {2,  2, coBAD,      cotNone,      cotNone},      {2,  2, coBAD,      cotNone,      cotNone},
  {2,  2, coBAD,      cotNone,      cotNone},      {2,  2, coBAD,      cotNone,      cotNone},
  {2,  4, coCPw,      cotHL,        cotBA},        {2,  4, coCPw,      cotHL,        cotHL},
  {2,  4, coCPw,      cotHL,        cotIX},        {2,  4, coCPw,      cotHL,        cotIY},
  {2,  2, coBAD,      cotNone,      cotNone},      {2,  2, coBAD,      cotNone,      cotNone},
  {2,  2, coBAD,      cotNone,      cotNone},      {2,  2, coBAD,      cotNone,      cotNone},
  /* CF 40-4F */
  {2,  4, coADDw,     cotIX,        cotBA},        {2,  4, coADDw,     cotIX,        cotHL},
  {2,  4, coADDw,     cotIY,        cotBA},        {2,  4, coADDw,     cotIY,        cotHL},
  {2,  4, coADDw,     cotSP,        cotBA},        {2,  4, coADDw,     cotSP,        cotHL},
  {2,  2, coBAD,      cotNone,      cotNone},      {2,  2, coBAD,      cotNone,      cotNone},
  {2,  4, coSUBw,     cotIX,        cotBA},        {2,  4, coSUBw,     cotIX,        cotHL},
  {2,  4, coSUBw,     cotIY,        cotBA},        {2,  4, coSUBw,     cotIY,        cotHL},
  {2,  4, coSUBw,     cotSP,        cotBA},        {2,  4, coSUBw,     cotSP,        cotHL},
  {2,  2, coBAD,      cotNone,      cotNone},      {2,  2, coBAD,      cotNone,      cotNone},
  /* CF 50-5F */
  {2,  2, coBAD,      cotNone,      cotNone},      {2,  2, coBAD,      cotNone,      cotNone},
  {2,  2, coBAD,      cotNone,      cotNone},      {2,  2, coBAD,      cotNone,      cotNone},
  {2,  2, coBAD,      cotNone,      cotNone},      {2,  2, coBAD,      cotNone,      cotNone},
  {2,  2, coBAD,      cotNone,      cotNone},      {2,  2, coBAD,      cotNone,      cotNone},
  {2,  2, coBAD,      cotNone,      cotNone},      {2,  2, coBAD,      cotNone,      cotNone},
  {2,  2, coBAD,      cotNone,      cotNone},      {2,  2, coBAD,      cotNone,      cotNone},
  {2,  4, coCPw,      cotSP,        cotBA},        {2,  4, coCPw,      cotSP,        cotHL},
  {2,  2, coBAD,      cotNone,      cotNone},      {2,  2, coBAD,      cotNone,      cotNone},
  /* CF 60-6F */
  {4,  4, coADCw,     cotBA,        cotIm16},      {4,  4, coADCw,     cotHL,        cotIm16},
  {4,  4, coSBCw,     cotBA,        cotIm16},      {4,  4, coSBCw,     cotHL,        cotIm16},
  {2,  2, coBAD,      cotNone,      cotNone},      {2,  2, coBAD,      cotNone,      cotNone},
  {2,  2, coBAD,      cotNone,      cotNone},      {2,  2, coBAD,      cotNone,      cotNone},
  {4,  4, coADDw,     cotSP,        cotIm16},      {2,  2, coBAD,      cotNone,      cotNone},
  {4,  4, coSUBw,     cotSP,        cotIm16},      {2,  2, coBAD,      cotNone,      cotNone},
  {4,  4, coCPw,      cotSP,        cotIm16},      {2,  2, coBAD,      cotNone,      cotNone},
  {4,  4, coLDw,      cotSP,        cotIm16},      {2,  2, coBAD,      cotNone,      cotNone},
  /* CF 70-7F */
  {3,  6, coLDw,      cotBA,        cotRefSP_Im8}, {3,  6, coLDw,      cotHL,        cotRefSP_Im8},
  {3,  6, coLDw,      cotIX,        cotRefSP_Im8}, {3,  6, coLDw,      cotIY,        cotRefSP_Im8},
  {3,  6, coLDw,      cotRefSP_Im8, cotBA},        {3,  6, coLDw,      cotRefSP_Im8, cotHL},
  {3,  6, coLDw,      cotRefSP_Im8, cotIX},        {3,  6, coLDw,      cotRefSP_Im8, cotIY},
  {4,  4, coLDw,      cotSP,        cotRefIm16},   {2,  2, coBAD,      cotNone,      cotNone},
  {2,  2, coBAD,      cotNone,      cotNone},      {2,  2, coBAD,      cotNone,      cotNone},
  {4,  6, coLDw,      cotRefIm16,   cotSP},        {2,  2, coBAD,      cotNone,      cotNone},
  {2,  2, coBAD,      cotNone,      cotNone},      {2,  2, coBAD,      cotNone,      cotNone},
  /* CF 80-8F */
  {2,  2, coBAD,      cotNone,      cotNone},      {2,  2, coBAD,      cotNone,      cotNone},
  {2,  2, coBAD,      cotNone,      cotNone},      {2,  2, coBAD,      cotNone,      cotNone},
  {2,  2, coBAD,      cotNone,      cotNone},      {2,  2, coBAD,      cotNone,      cotNone},
  {2,  2, coBAD,      cotNone,      cotNone},      {2,  2, coBAD,      cotNone,      cotNone},
  {2,  2, coBAD,      cotNone,      cotNone},      {2,  2, coBAD,      cotNone,      cotNone},
  {2,  2, coBAD,      cotNone,      cotNone},      {2,  2, coBAD,      cotNone,      cotNone},
  {2,  2, coBAD,      cotNone,      cotNone},      {2,  2, coBAD,      cotNone,      cotNone},
  {2,  2, coBAD,      cotNone,      cotNone},      {2,  2, coBAD,      cotNone,      cotNone},
  /* CF 90-9F */
  {2,  2, coBAD,      cotNone,      cotNone},      {2,  2, coBAD,      cotNone,      cotNone},
  {2,  2, coBAD,      cotNone,      cotNone},      {2,  2, coBAD,      cotNone,      cotNone},
  {2,  2, coBAD,      cotNone,      cotNone},      {2,  2, coBAD,      cotNone,      cotNone},
  {2,  2, coBAD,      cotNone,      cotNone},      {2,  2, coBAD,      cotNone,      cotNone},
  {2,  2, coBAD,      cotNone,      cotNone},      {2,  2, coBAD,      cotNone,      cotNone},
  {2,  2, coBAD,      cotNone,      cotNone},      {2,  2, coBAD,      cotNone,      cotNone},
  {2,  2, coBAD,      cotNone,      cotNone},      {2,  2, coBAD,      cotNone,      cotNone},
  {2,  2, coBAD,      cotNone,      cotNone},      {2,  2, coBAD,      cotNone,      cotNone},
  /* CF A0-AF */
  {2,  2, coBAD,      cotNone,      cotNone},      {2,  2, coBAD,      cotNone,      cotNone},
  {2,  2, coBAD,      cotNone,      cotNone},      {2,  2, coBAD,      cotNone,      cotNone},
  {2,  2, coBAD,      cotNone,      cotNone},      {2,  2, coBAD,      cotNone,      cotNone},
  {2,  2, coBAD,      cotNone,      cotNone},      {2,  2, coBAD,      cotNone,      cotNone},
  {2,  2, coBAD,      cotNone,      cotNone},      {2,  2, coBAD,      cotNone,      cotNone},
  {2,  2, coBAD,      cotNone,      cotNone},      {2,  2, coBAD,      cotNone,      cotNone},
  {2,  2, coBAD,      cotNone,      cotNone},      {2,  2, coBAD,      cotNone,      cotNone},
  {2,  2, coBAD,      cotNone,      cotNone},      {2,  2, coBAD,      cotNone,      cotNone},
  /* CF B0-BF */
  {2,  3, coPUSH,     cotA,         cotNone},      {2,  3, coPUSH,     cotB,         cotNone},
  {2,  3, coPUSH,     cotL,         cotNone},      {2,  3, coPUSH,     cotH,         cotNone},
  {2,  3, coPOP,      cotA,         cotNone},      {2,  3, coPOP,      cotB,         cotNone},
  {2,  3, coPOP,      cotL,         cotNone},      {2,  3, coPOP,      cotH,         cotNone},
  {2, 12, coPUSH_ALL, cotNone,      cotNone},      {2, 15, coPUSH_ALE, cotNone,      cotNone},
  {2,  2, coBAD,      cotNone,      cotNone},      {2,  2, coBAD,      cotNone,      cotNone},
  {2, 11, coPOP_ALL,  cotNone,      cotNone},      {2, 14, coPOP_ALE,  cotNone,      cotNone},
  {2,  2, coBAD,      cotNone,      cotNone},      {2,  2, coBAD,      cotNone,      cotNone},
  /* CF C0-CF */
  {2,  5, coLDw,      cotBA,        cotRefHL},     {2,  5, coLDw,      cotHL,        cotRefHL},
  {2,  5, coLDw,      cotIX,        cotRefHL},     {2,  5, coLDw,      cotIY,        cotRefHL},
  {2,  5, coLDw,      cotRefHL,     cotBA},        {2,  5, coLDw,      cotRefHL,     cotHL},
  {2,  5, coLDw,      cotRefHL,     cotIX},        {2,  5, coLDw,      cotRefHL,     cotIY},
  {2,  2, coBAD,      cotNone,      cotNone},      {2,  2, coBAD,      cotNone,      cotNone},
  {2,  2, coBAD,      cotNone,      cotNone},      {2,  2, coBAD,      cotNone,      cotNone},
  {2,  2, coBAD,      cotNone,      cotNone},      {2,  2, coBAD,      cotNone,      cotNone},
  {2,  2, coBAD,      cotNone,      cotNone},      {2,  2, coBAD,      cotNone,      cotNone},
  /* CF D0-DF */
  {2,  5, coLDw,      cotBA,        cotRefIX},     {2,  5, coLDw,      cotHL,        cotRefIX},
  {2,  5, coLDw,      cotIX,        cotRefIX},     {2,  5, coLDw,      cotIY,        cotRefIX},
  {2,  5, coLDw,      cotRefIX,     cotBA},        {2,  5, coLDw,      cotRefIX,     cotHL},
  {2,  5, coLDw,      cotRefIX,     cotIX},        {2,  5, coLDw,      cotRefIX,     cotIY},
  {2,  5, coLDw,      cotBA,        cotRefIY},     {2,  5, coLDw,      cotHL,        cotRefIY},
  {2,  5, coLDw,      cotIX,        cotRefIY},     {2,  5, coLDw,      cotIY,        cotRefIY},
  {2,  5, coLDw,      cotRefIY,     cotBA},        {2,  5, coLDw,      cotRefIY,     cotHL},
  {2,  5, coLDw,      cotRefIY,     cotIX},        {2,  5, coLDw,      cotRefIY,     cotIY},
  /* CF E0-EF */
  {2,  2, coLDw,      cotBA,        cotBA},        {2,  2, coLDw,      cotBA,        cotHL},
  {2,  2, coLDw,      cotBA,        cotIX},        {2,  2, coLDw,      cotBA,        cotIY},
  {2,  2, coLDw,      cotHL,        cotBA},        {2,  2, coLDw,      cotHL,        cotHL},
  {2,  2, coLDw,      cotHL,        cotIX},        {2,  2, coLDw,      cotHL,        cotIY},
  {2,  2, coLDw,      cotIX,        cotBA},        {2,  2, coLDw,      cotIX,        cotHL},
  {2,  2, coLDw,      cotIX,        cotIX},        {2,  2, coLDw,      cotIX,        cotIY},
  {2,  2, coLDw,      cotIY,        cotBA},        {2,  2, coLDw,      cotIY,        cotHL},
  {2,  2, coLDw,      cotIY,        cotIX},        {2,  2, coLDw,      cotIY,        cotIY},
  /* CF F0-FF */
  {2,  2, coLDw,      cotSP,        cotBA},        {2,  2, coLDw,      cotSP,        cotHL},
  {2,  2, coLDw,      cotSP,        cotIX},        {2,  2, coLDw,      cotSP,        cotIY},
  {2,  2, coLDw,      cotHL,        cotSP},        {2,  2, coLDw,      cotHL,        cotPC},
  {2,  2, coBAD,      cotNone,      cotNone},      {2,  2, coBAD,      cotNone,      cotNone},
  {2,  2, coLDw,      cotBA,        cotSP},        {2,  2, coLDw,      cotBA,        cotPC},
  {2,  2, coLDw,      cotIX,        cotSP},        {2,  2, coBAD,      cotNone,      cotNone},
  {2,  2, coBAD,      cotNone,      cotNone},      {2,  2, coBAD,      cotNone,      cotNone},
  {2,  2, coLDw,      cotIY,        cotSP},        {2,  2, coBAD,      cotNone,      cotNone},
};
// clang-format on
static_assert(std::size(kDefinitions) == kInstructionCount);

// What the listing and InitInstructionTable take for granted of every entry: one to four bytes
// (the bytes column has room for four), the prefix and second byte on the prefixed pages, and a
// size that is the length its operand kinds imply.
constexpr bool SizesFitTheirOperands() {
  // The whole table is walked while compiling, so the check costs nothing at run time. The index
  // is needed as well as the entry, since an entry does not say which page it belongs to: only its
  // place in the table tells whether a prefix comes before it.
  for (std::size_t index = 0; index < std::size(kDefinitions); ++index) {
    const Definition& entry = kDefinitions[index];
    // Indexes 0 to 255 are the opcodes themselves and take one byte. From 256 on, a prefix and a
    // second byte select the entry, so two bytes are used before any value. Index 255 (FF) thus
    // starts from 1, and index 256 (CE 00) from 2. InitInstructionTable starts its position by the
    // same rule, and the two must be changed together.
    const std::int32_t opcodeBytes = index <= 255 ? 1 : 2;
    // The upper limit is a rule of its own, which the sum below does not give. A prefixed entry
    // with a cotIm16 and a cotIm8 operand would add up correctly as 2 + 2 + 1 = 5, yet it has to
    // be refused, because five bytes are more than a listing line can show. The longest entries in
    // use, such as CE D0, reach exactly 4.
    if (entry.Size < opcodeBytes || entry.Size > 4) return false;
    // The size is written by hand and the operand kinds imply it a second time, so each guards the
    // other against a slip in a row. DD has cotRefBRIm8 and cotIm8: 1 + 1 + 1 = 3. CE D0 has cotA
    // and cotRefIm16: 2 + 0 + 2 = 4. A coBAD entry has no value bytes, so its size must be just 1
    // or 2, according to its page.
    if (entry.Size != opcodeBytes + ValueBytes(entry.Operand1) + ValueBytes(entry.Operand2))
      return false;
  }
  // Reached only when no entry has failed. An empty table would get here too, but the assertion on
  // the number of entries above rules that out.
  return true;
}
// A row whose size and operands disagree stops the build here. The compiler reports only that the
// condition is false, not which row broke it, so look first at the rows just edited. Since the
// constructor copies the rows unchanged, a new InstructionTable has matching sizes too, and
// InitInstructionTable finds nothing to report unless an entry was altered in between.
static_assert(SizesFitTheirOperands());

// Places an operand's value bytes at `position` and moves `position` past them; an operand
// without value bytes leaves `offset` as it is.
void PlaceOperand(TCPUOperand kind, std::int32_t& offset, std::int32_t& position) {
  // The count depends on the operand kind alone, not on the instruction around it. With the sizes
  // asserted above, it has to be 1 for cotIm8, cotRefBRIm8 and cotRefIX_Im8, 2 for cotIm16 and
  // cotRefIm16, and 0 for registers such as cotA, for conditions such as cotLT and for cotNone.
  const std::int32_t bytes = ValueBytes(kind);
  // The caller has set the offset to 0 beforehand, and that 0 stays as the mark of an operand
  // without value bytes. It cannot be mistaken for a real place, because positions start at 1 or
  // 2: byte 0 of an instruction is its opcode or its prefix.
  if (bytes == 0) return;
  // The offset is taken before the position moves on, so it points at the first value byte and not
  // behind the last one. It counts from the start of the instruction, prefix included: the
  // cotRefIm16 of CE D0 gets offset 2, and its two bytes lie at offsets 2 and 3.
  offset = position;
  // The caller passes the same position for both operands, so this step decides where the second
  // one begins. After both calls the position equals the length of the instruction, which
  // InitInstructionTable then compares with the stored size.
  position += bytes;
}

}  // namespace

// Fills the table with its own copy of the constant definitions, leaving every offset at 0. The
// constructor does not work the offsets out: InitInstructionTable has to run on the table before
// Offset1 and Offset2 are used, or an operand with value bytes would seem to have none. Because
// the entries are copies, a change to one table reaches neither kDefinitions nor another table.
InstructionTable::InstructionTable() {
  // The loop is bounded by entries_ but reads kDefinitions at the same index, so entries_ must not
  // be the longer of the two. The assertion after the definitions holds their number at
  // kInstructionCount; if the length of entries_ is ever changed, it has to stay in step with that
  // count.
  for (std::size_t index = 0; index < entries_.size(); ++index) {
    // These names are bound to the fields of Definition by position, not by name. If Size and
    // Cycles changed places in the struct, this line would still compile and size would silently
    // receive the cycles. The binding is a reference, so no row is copied before its values go
    // into the entry.
    const auto& [size, cycles, operation, operand1, operand2] = kDefinitions[index];
    // The values follow the field order of TCPUMicroCode, so a field added or moved there means a
    // change here. The two zeros at the end are the offsets, which a Definition does not have. For
    // CE 05, at index 261, the entry becomes size 3, 5 cycles, coADD, cotRefHL and cotIm8, with
    // both offsets still 0.
    entries_[index] = {size, cycles, operation, operand1, operand2, 0, 0};
  }
}

// Works out where the value bytes of each instruction lie, by laying the operands one after the
// other behind the opcode, and compares the resulting length with the stored size. It reads the
// entries of the given table, not kDefinitions, so entries a caller has changed are measured as
// they now stand. A mismatch goes to `report` and the walk continues with the next entry; the
// stored size is not corrected. Running it again on the same table gives the same offsets.
void InitInstructionTable(InstructionTable& table,
                          const std::function<void(const std::string&)>& report) {
  // One loop covers all three pages: 0 to 255 without a prefix, 256 to 511 after CE and 512 to 767
  // after CF. These are the numbers CodeImage::OpcodeIndex returns, so an instruction read from
  // the image finds its offsets under that same index.
  for (std::int32_t index = 0; index < kInstructionCount; ++index) {
    // The entry is held by reference so that the offsets are written into the caller's table. With
    // a copy, the results would be lost at the end of each turn of the loop.
    TCPUMicroCode& entry = table[index];
    // Value bytes start right after the opcode, or after prefix and second byte.
    std::int32_t position = index <= 255 ? 1 : 2;
    // Both offsets are cleared first, because PlaceOperand leaves the offset alone when an operand
    // has no value bytes. Without this, a second run over a table whose first operand had been
    // changed from cotIm8 to cotA would keep the old offset of 1 and point at a byte the operand
    // no longer has.
    entry.Offset1 = 0;
    // The second offset often stays 0. F2 is coCARL with cotIm16 and cotNone: its first offset
    // becomes 1, and this one keeps the 0. The conditional form E8, with cotC and cotIm16, is the
    // other way round and ends with offsets 0 and 1.
    entry.Offset2 = 0;
    // The order of these two calls fixes the order of the value bytes in the code: those of the
    // first operand come right after the opcode. It matters for D8 to DD, the only entries where
    // both operands have value bytes. For DD the first operand, cotRefBRIm8, gets offset 1, and
    // the position moves on to 2.
    PlaceOperand(entry.Operand1, entry.Offset1, position);
    // This call continues from wherever the first one left the position. For DD, cotIm8 gets
    // offset 2 and the position ends at 3, the size of that entry. When the first operand has no
    // value bytes, the position is still at its start: CF 70, with cotBA and cotRefSP_Im8, gives
    // the second operand offset 2, right behind the prefix and second byte.
    PlaceOperand(entry.Operand2, entry.Offset2, position);
    // By now the position is the length that the operand kinds imply. An empty `report` counts as
    // false, so a caller that wants no messages may pass one; calling it would throw
    // std::bad_function_call. With an empty `report` a mismatch goes by unmentioned, and the
    // offsets stay as calculated, even where they reach past the stored size.
    if (position != entry.Size && report) {
      // The message names the instruction by its template text and gives both lengths, with a CR
      // LF between the two parts. If an opcode without a prefix had cotA and cotIm8 but a stored
      // size of 3, its second part would read "size on array 3, calculated 2". The index is not
      // part of the text, so entries with the same operation and operands get the same name.
      report("Invalid size for instruction " + InstructionTemplateText(entry) +
             "\r\nsize on array " + std::to_string(entry.Size) + ", calculated " +
             std::to_string(position));
    }
  }
}

// Builds the general form of an instruction from its operation and operand kinds: the mnemonic
// alone, the mnemonic and one operand, or the mnemonic and two operands with a comma between them.
// It reads neither the offsets nor the size, nor any byte of code. InitInstructionTable can
// therefore call it for an entry whose size has just proved wrong.
std::string InstructionTemplateText(const TCPUMicroCode& entry) {
  // The mnemonic is put into a string of its own, since the operands are appended to it and the
  // shared Mnemonics must stay as they are. The operation is the index, so a new operation needs
  // its text at the matching place there, or the names of other instructions would shift.
  std::string text(Mnemonics[entry.Operation]);
  // The space belongs to the operand and is added only together with it. An instruction without
  // operands, such as FF with coNOP, therefore yields its bare mnemonic, with no blank at the end.
  if (entry.Operand1 != cotNone) {
    text += ' ';
    // The operand kind alone selects the text, so cotIm8 looks the same in each instruction that
    // uses it, whatever value the code holds there. As with the mnemonics, the order of
    // OperandTemplates has to follow the values of TCPUOperand.
    text += OperandTemplates[entry.Operand1];
  }
  // This test stands on its own and is not nested in the one above. It gives well-formed text
  // because each definition with a second operand also has a first. An entry with cotNone first
  // and cotA second would come out as the mnemonic followed directly by a comma.
  if (entry.Operand2 != cotNone) {
    text += ", ";
    // The second operand uses the same texts as the first, so opcode 00, which is coADD with cotA
    // twice, shows the same text on both sides of the comma. A kind needs only one template,
    // whichever place it is used in.
    text += OperandTemplates[entry.Operand2];
  }
  return text;
}

}  // namespace quillon
