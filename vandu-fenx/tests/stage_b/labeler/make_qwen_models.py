"""Writes a small stand-in for the labeler's vision-language model folder.

Run with Debian's python3 (python3-onnx): IR version 8, opset 17.

  make_qwen_models.py OUT_DIR [--reply TEXT] [--stop ID] [--no-vision] [--full-size]
                      [--flat-logits] [--echo] [--recurrent-f32] [--embeds-f16] [--mask-int32]

Files (the registry's names):
  qwen35-tokenizer.json  byte-level BPE: one token per byte (id = byte value),
      no merges, and the chat markers as added tokens with the real model's
      ids (<|endoftext|> 248044, <|im_start|> 248045, <|im_end|> 248046,
      <|vision_start|> 248053, <|vision_end|> 248054, <|image_pad|> 248056,
      <think> 248068, </think> 248069).
  qwen35-embed-tokens.q4f16.onnx  input_ids [1,n] -> inputs_embeds [1,n,1024]:
      value 0 of each row is the id, every other value 0.
  qwen35-decoder-merged.q4f16.onnx  the real input and output names. The
      last row's logits are a one-hot float16 row of 248320 values picking
      REPLY[c], where REPLY is the bytes of --reply followed by the stop id
      (--stop, default 248046, repeated past the end), and c is a counter kept
      in the cache: 0 after a run whose last token is a line feed (id 10),
      else one more than after the previous run. A chat prompt ends with a
      line feed, so a generation replies --reply byte by byte and then stops.
      When the attention mask is not as long as the keys after the run (past
      keys plus rows), the pick is "#" (id 35) instead.
      Every other row is the one-hot row of its own token id. With
      --flat-logits the logits lose their first dimension ([n, 248320]).
      With --recurrent-f32 the recurrent states are float32 (the keys, values
      and conv states stay float16); with --embeds-f16 inputs_embeds is
      float16 in both the embedder's output and the decoder's input; with
      --mask-int32 the decoder declares its attention mask int32, which the
      labeler cannot feed.
      With --echo, REPLY is instead made of what the decoder received: at
      c = 0 the byte 64 + the sum over the run's rows of (row index + 1) x
      value 1 of the row (text rows hold 0 there, so only image features
      count), at c = 1 the time position id of the run's last row, then the
      stop id.
      Each linear layer's conv state shifts left by one column and takes a
      new last column whose first values are: attention mask length, rows in
      the run, the last row's three position ids, the sum of value 1 over all
      rows, and the counter c. Each recurrent state grows by 1 per run; each
      key and value grows by the run's rows (zeros).
  qwen35-vision-encoder.q4f16.onnx  pixel_values [P,1536], image_grid_thw
      [1,3] -> image_features [P/4,1024]: the first 1024 values of each group
      of four patch rows.
With --full-size the files reach the registry's minimum sizes: the .onnx
files carry a padding doc string, the tokenizer trailing blanks, and the
.onnx_data files (not referenced by the models) are sparse.
"""
import argparse
import json
import os

import numpy as np
import onnx
from onnx import TensorProto, helper, numpy_helper

IR_VERSION = 8
OPSET = 17
HIDDEN = 1024
VOCAB = 248320
LAYERS = 24
LINE_FEED = 10
CONV_CHANNELS = 6144
CONV_WIDTH = 4
RECURRENT_SHAPE = [1, 16, 128, 128]
KV_HEADS = 2
KV_WIDTH = 256
PATCH_VALUES = 1536

ADDED = [("<|endoftext|>", 248044), ("<|im_start|>", 248045), ("<|im_end|>", 248046),
         ("<|vision_start|>", 248053), ("<|vision_end|>", 248054), ("<|image_pad|>", 248056),
         ("<think>", 248068), ("</think>", 248069)]

FILES = {
    "decoder": ("qwen35-decoder-merged.q4f16.onnx", 1_000_000,
                "decoder_model_merged_q4f16.onnx_data", 430_000_000),
    "embed": ("qwen35-embed-tokens.q4f16.onnx", 1_000, "embed_tokens_q4f16.onnx_data", 145_000_000),
    "vision": ("qwen35-vision-encoder.q4f16.onnx", 200_000, "vision_encoder_q4f16.onnx_data", 60_000_000),
}
TOKENIZER = ("qwen35-tokenizer.json", 18_000_000)


def byte_alphabet():
    """The byte-level alphabet: printable bytes stand for themselves, the
    others for the code points from 256 up, in byte order."""
    kept = list(range(ord("!"), ord("~") + 1)) + list(range(0xA1, 0xAC + 1)) + list(range(0xAE, 0xFF + 1))
    table, extra = {}, 0
    for b in range(256):
        if b in kept:
            table[b] = chr(b)
        else:
            table[b] = chr(256 + extra)
            extra += 1
    return table


def tokenizer_json(pad_to):
    alphabet = byte_alphabet()
    doc = {
        "version": "1.0",
        "truncation": None,
        "padding": None,
        "added_tokens": [{"id": i, "content": t, "single_word": False, "lstrip": False, "rstrip": False,
                          "normalized": False, "special": True} for t, i in ADDED],
        "normalizer": None,
        "pre_tokenizer": {"type": "ByteLevel", "add_prefix_space": False, "trim_offsets": False,
                          "use_regex": True},
        "post_processor": None,
        "decoder": {"type": "ByteLevel", "add_prefix_space": False, "trim_offsets": False,
                    "use_regex": True},
        "model": {"type": "BPE", "dropout": None, "unk_token": None, "continuing_subword_prefix": None,
                  "end_of_word_suffix": None, "fuse_unk": False, "byte_fallback": False,
                  "vocab": {alphabet[b]: b for b in range(256)}, "merges": []},
    }
    text = json.dumps(doc, ensure_ascii=False)
    data = text.encode("utf-8")
    if pad_to and len(data) < pad_to:
        data += b" " * (pad_to - len(data))
    return data


def finish(graph, pad):
    model = helper.make_model(graph, opset_imports=[helper.make_opsetid("", OPSET)])
    model.ir_version = IR_VERSION
    if pad:
        model.doc_string = "p" * pad
    onnx.checker.check_model(model)
    return model


def const(name, array):
    return numpy_helper.from_array(np.asarray(array), name=name)


def embedder(pad, embeds_f16=False):
    basis = np.zeros([HIDDEN], dtype=np.float32)
    basis[0] = 1.0
    nodes = [
        helper.make_node("Cast", ["input_ids"], ["ids_f"], to=TensorProto.FLOAT),
        helper.make_node("Unsqueeze", ["ids_f", "axis2"], ["ids_col"]),
        helper.make_node("Mul", ["ids_col", "basis"], ["embeds_f" if embeds_f16 else "inputs_embeds"]),
    ]
    if embeds_f16:
        nodes.append(helper.make_node("Cast", ["embeds_f"], ["inputs_embeds"], to=TensorProto.FLOAT16))
    embeds_type = TensorProto.FLOAT16 if embeds_f16 else TensorProto.FLOAT
    graph = helper.make_graph(
        nodes, "embed_tokens",
        [helper.make_tensor_value_info("input_ids", TensorProto.INT64, [1, "n"])],
        [helper.make_tensor_value_info("inputs_embeds", embeds_type, [1, "n", HIDDEN])],
        initializer=[const("basis", basis), const("axis2", np.array([2], dtype=np.int64))])
    return finish(graph, pad)


def decoder(reply_ids, pad, flat_logits, echo, recurrent_f32=False, embeds_f16=False, mask_int32=False):
    inits = [
        const("reply_last", np.array((2 if echo else len(reply_ids) - 1), dtype=np.float32)),
        const("zero_f", np.array(0.0, dtype=np.float32)),
        const("one_f", np.array(1.0, dtype=np.float32)),
        const("mismatch", np.array(ord("#"), dtype=np.int64)),
        const("line_feed", np.array(float(LINE_FEED), dtype=np.float32)),
        const("vocab_max", np.array(float(VOCAB - 1), dtype=np.float32)),
        const("depth", np.array(VOCAB, dtype=np.int64)),
        const("onehot_values", np.array([0.0, 1.0], dtype=np.float32)),
        const("i0", np.array([0], dtype=np.int64)),
        const("i1", np.array([1], dtype=np.int64)),
        const("i2", np.array([2], dtype=np.int64)),
        const("i3", np.array([3], dtype=np.int64)),
        const("i4", np.array([4], dtype=np.int64)),
        const("i6", np.array([6], dtype=np.int64)),
        const("i7", np.array([7], dtype=np.int64)),
        const("im1", np.array([-1], dtype=np.int64)),
        const("ibig", np.array([1 << 40], dtype=np.int64)),
        const("kv_width", np.array([KV_WIDTH], dtype=np.int64)),
        const("kv_heads", np.array([KV_HEADS], dtype=np.int64)),
        const("col_pad", np.array([0, CONV_CHANNELS - 7], dtype=np.int64)),
    ]
    n = []
    add = lambda op, ins, outs, **kw: n.append(helper.make_node(op, ins, outs, **kw))
    # Mask length and rows of the run.
    add("Shape", ["attention_mask"], ["mask_shape"])
    add("Slice", ["mask_shape", "i1", "i2"], ["mask_len_i"])
    add("Cast", ["mask_len_i"], ["mask_len"], to=TensorProto.FLOAT)
    add("Shape", ["inputs_embeds"], ["embeds_shape"])
    add("Slice", ["embeds_shape", "i1", "i2"], ["rows_i"])
    add("Cast", ["rows_i"], ["rows_f"], to=TensorProto.FLOAT)
    # Ids of the rows (value 0 of each embedding row), clipped into the vocabulary.
    add("Slice", ["inputs_embeds", "i0", "i1", "i2"], ["ids_col"])          # [1,n,1]
    add("Squeeze", ["ids_col", "i2"], ["ids_f"])                            # [1,n]
    add("Clip", ["ids_f", "zero_f", "vocab_max"], ["ids_clipped"])
    add("Cast", ["ids_clipped"], ["ids_i"], to=TensorProto.INT64)
    add("Slice", ["ids_f", "im1", "ibig", "i1"], ["last_id_2d"])            # [1,1]
    add("Reshape", ["last_id_2d", "im1"], ["last_id_1"])                    # [1]
    add("Squeeze", ["last_id_1", "i0"], ["last_id"])                        # []
    # The reply counter, kept in the last column of past_conv.0, value 6.
    add("Slice", ["past_conv.0", "i6", "i7", "i1"], ["counter_row"])         # [1,1,4]
    add("Slice", ["counter_row", "im1", "ibig", "i2"], ["counter_cell"])     # [1,1,1]
    add("Reshape", ["counter_cell", "im1"], ["counter_1"])
    add("Squeeze", ["counter_1", "i0"], ["counter_h"])
    add("Cast", ["counter_h"], ["counter_prev"], to=TensorProto.FLOAT)
    add("Add", ["counter_prev", "one_f"], ["counter_inc"])
    add("Equal", ["last_id", "line_feed"], ["at_line_feed"])
    add("Where", ["at_line_feed", "zero_f", "counter_inc"], ["counter"])
    add("Min", ["counter", "reply_last"], ["reply_index_f"])
    add("Cast", ["reply_index_f"], ["reply_index"], to=TensorProto.INT64)
    if echo:
        # Weighted sum of value 1 over the rows, and the last row's time position.
        inits.append(const("byte_max", np.array(255.0, dtype=np.float32)))
        inits.append(const("echo_base", np.array(64.0, dtype=np.float32)))
        inits.append(const("stop_1", np.array([reply_ids[-1]], dtype=np.int64)))
        add("Squeeze", ["rows_f", "i0"], ["rows_s"])
        add("Add", ["rows_s", "one_f"], ["rows_end"])
        add("Range", ["one_f", "rows_end", "one_f"], ["row_weights"])          # [n]
        add("Slice", ["inputs_embeds", "i1", "i2", "i2"], ["echo_value1"])     # [1,n,1]
        add("Reshape", ["echo_value1", "im1"], ["echo_value1_n"])
        add("Mul", ["echo_value1_n", "row_weights"], ["weighted"])
        add("ReduceSum", ["weighted"], ["weighted_sum"], keepdims=0)
        add("Add", ["weighted_sum", "echo_base"], ["probe0_f"])
        add("Clip", ["probe0_f", "zero_f", "byte_max"], ["probe0_c"])
        add("Cast", ["probe0_c"], ["probe0"], to=TensorProto.INT64)
        add("Reshape", ["probe0", "i1"], ["probe0_1"])
        add("Slice", ["position_ids", "im1", "ibig", "i2"], ["echo_pos"])    # [3,1,1]
        add("Slice", ["echo_pos", "i0", "i1", "i0"], ["echo_time"])           # [1,1,1]
        add("Reshape", ["echo_time", "i1"], ["probe1_1"])
        add("Concat", ["probe0_1", "probe1_1", "stop_1"], ["reply"], axis=0)
    else:
        inits.append(const("reply", np.array(reply_ids, dtype=np.int64)))
    add("Gather", ["reply", "reply_index"], ["reply_token"])                # []
    # The mask must cover the keys held before the run plus the run's rows.
    add("Shape", ["past_key_values.3.key"], ["key_shape"])
    add("Slice", ["key_shape", "i2", "i3"], ["past_len"])
    add("Add", ["past_len", "rows_i"], ["keys_after"])
    add("Equal", ["keys_after", "mask_len_i"], ["mask_ok_1"])
    add("Squeeze", ["mask_ok_1", "i0"], ["mask_ok"])
    add("Where", ["mask_ok", "reply_token", "mismatch"], ["next_token"])
    add("Reshape", ["next_token", "i1"], ["next_token_1"])
    add("Unsqueeze", ["next_token_1", "i0"], ["next_token_2"])             # [1,1]
    add("OneHot", ["next_token_2", "depth", "onehot_values"], ["last_row"], axis=-1)   # [1,1,V]
    add("OneHot", ["ids_i", "depth", "onehot_values"], ["echo_rows"], axis=-1)         # [1,n,V]
    add("Slice", ["echo_rows", "i0", "im1", "i1"], ["head_rows"])
    add("Concat", ["head_rows", "last_row"], ["logits_f"], axis=1)
    if flat_logits:
        add("Squeeze", ["logits_f", "i0"], ["logits_2d"])
        add("Cast", ["logits_2d"], ["logits"], to=TensorProto.FLOAT16)
    else:
        add("Cast", ["logits_f"], ["logits"], to=TensorProto.FLOAT16)
    # The new conv column: mask length, rows, last positions, value-1 sum, counter.
    add("Slice", ["position_ids", "im1", "ibig", "i2"], ["last_pos"])       # [3,1,1]
    add("Reshape", ["last_pos", "im1"], ["last_pos_1"])
    add("Cast", ["last_pos_1"], ["last_pos_f"], to=TensorProto.FLOAT)
    add("Slice", ["inputs_embeds", "i1", "i2", "i2"], ["value1"])
    add("ReduceSum", ["value1"], ["value1_sum_3d"], keepdims=0)
    add("Reshape", ["value1_sum_3d", "i1"], ["value1_sum"])
    add("Reshape", ["counter", "i1"], ["counter_v"])
    add("Concat", ["mask_len", "rows_f", "last_pos_f", "value1_sum", "counter_v"], ["column7"], axis=0)
    add("Pad", ["column7", "col_pad"], ["column_f"])
    add("Cast", ["column_f"], ["column_h"], to=TensorProto.FLOAT16)
    add("Reshape", ["column_h", "conv_col_shape"], ["column"])
    inits.append(const("conv_col_shape", np.array([1, CONV_CHANNELS, 1], dtype=np.int64)))
    # Zero keys and values for the run's rows.
    add("Slice", ["inputs_embeds", "i0", "i1", "i2"], ["first_value"])     # [1,n,1]
    add("Mul", ["first_value", "zero_f"], ["zeros_col"])
    add("Cast", ["zeros_col"], ["zeros_col_h"], to=TensorProto.FLOAT16)
    add("Unsqueeze", ["zeros_col_h", "i1"], ["zeros_4d"])                   # [1,1,n,1]
    add("Concat", ["i1", "kv_heads", "rows_i", "kv_width"], ["kv_shape"], axis=0)
    add("Expand", ["zeros_4d", "kv_shape"], ["new_kv"])                     # [1,2,n,256]

    inputs = [
        helper.make_tensor_value_info("inputs_embeds", TensorProto.FLOAT, [1, "n", HIDDEN]),
        helper.make_tensor_value_info("attention_mask", TensorProto.INT64, [1, "t"]),
        helper.make_tensor_value_info("position_ids", TensorProto.INT64, [3, 1, "n"]),
    ]
    logits_shape = ["n", VOCAB] if flat_logits else [1, "n", VOCAB]
    outputs = [helper.make_tensor_value_info("logits", TensorProto.FLOAT16, logits_shape)]
    for layer in range(LAYERS):
        if (layer + 1) % 4 == 0:
            for part in ("key", "value"):
                past, present = f"past_key_values.{layer}.{part}", f"present.{layer}.{part}"
                inputs.append(helper.make_tensor_value_info(past, TensorProto.FLOAT16,
                                                            [1, KV_HEADS, "past", KV_WIDTH]))
                outputs.append(helper.make_tensor_value_info(present, TensorProto.FLOAT16,
                                                             [1, KV_HEADS, "total", KV_WIDTH]))
                add("Concat", [past, "new_kv"], [present], axis=2)
        else:
            conv, conv_out = f"past_conv.{layer}", f"present_conv.{layer}"
            rec, rec_out = f"past_recurrent.{layer}", f"present_recurrent.{layer}"
            inputs.append(helper.make_tensor_value_info(conv, TensorProto.FLOAT16,
                                                        [1, CONV_CHANNELS, CONV_WIDTH]))
            inputs.append(helper.make_tensor_value_info(rec, TensorProto.FLOAT16, RECURRENT_SHAPE))
            outputs.append(helper.make_tensor_value_info(conv_out, TensorProto.FLOAT16,
                                                         [1, CONV_CHANNELS, CONV_WIDTH]))
            outputs.append(helper.make_tensor_value_info(rec_out, TensorProto.FLOAT16, RECURRENT_SHAPE))
            add("Slice", [conv, "i1", "i4", "i2"], [f"kept_conv.{layer}"])
            add("Concat", [f"kept_conv.{layer}", "column"], [conv_out], axis=2)
            if recurrent_f32:
                add("Add", [rec, "one_f"], [rec_out])
            else:
                # Half-float arithmetic is not on every CPU kernel: add in float32.
                add("Cast", [rec], [f"rec_f.{layer}"], to=TensorProto.FLOAT)
                add("Add", [f"rec_f.{layer}", "one_f"], [f"rec_sum.{layer}"])
                add("Cast", [f"rec_sum.{layer}"], [rec_out], to=TensorProto.FLOAT16)
    if recurrent_f32:
        for value in inputs + outputs:
            if "recurrent" in value.name:
                value.type.tensor_type.elem_type = TensorProto.FLOAT
    if embeds_f16:
        # The graph computes in float32 on the widened rows.
        for node in n:
            node.input[:] = ["embeds_wide" if name == "inputs_embeds" else name for name in node.input]
        n.insert(0, helper.make_node("Cast", ["inputs_embeds"], ["embeds_wide"], to=TensorProto.FLOAT))
        inputs[0].type.tensor_type.elem_type = TensorProto.FLOAT16
    if mask_int32:
        inputs[1].type.tensor_type.elem_type = TensorProto.INT32
    graph = helper.make_graph(n, "decoder_model_merged", inputs, outputs, initializer=inits)
    return finish(graph, pad)


def vision(pad):
    nodes = [
        helper.make_node("Reshape", ["pixel_values", "window_shape"], ["windows"]),
        helper.make_node("Slice", ["windows", "i0", "hidden", "i1"], ["image_features"]),
    ]
    inits = [const("window_shape", np.array([-1, 4 * PATCH_VALUES], dtype=np.int64)),
             const("i0", np.array([0], dtype=np.int64)), const("i1", np.array([1], dtype=np.int64)),
             const("hidden", np.array([HIDDEN], dtype=np.int64))]
    graph = helper.make_graph(
        nodes, "vision_encoder",
        [helper.make_tensor_value_info("pixel_values", TensorProto.FLOAT, ["p", PATCH_VALUES]),
         helper.make_tensor_value_info("image_grid_thw", TensorProto.INT64, [1, 3])],
        [helper.make_tensor_value_info("image_features", TensorProto.FLOAT, ["tokens", HIDDEN])],
        initializer=inits)
    return finish(graph, pad)


def write_model(out_dir, key, model, full_size):
    name, _, data_name, data_size = FILES[key]
    onnx.save_model(model, os.path.join(out_dir, name))
    if full_size:
        with open(os.path.join(out_dir, data_name), "wb"):
            pass
        os.truncate(os.path.join(out_dir, data_name), data_size)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("out_dir")
    parser.add_argument("--reply", default='{"title": "A test reply", "tags": ["alpha", "beta", "gamma"]}')
    parser.add_argument("--stop", type=int, default=248046)
    parser.add_argument("--no-vision", action="store_true")
    parser.add_argument("--full-size", action="store_true")
    parser.add_argument("--flat-logits", action="store_true")
    parser.add_argument("--echo", action="store_true")
    parser.add_argument("--recurrent-f32", action="store_true")
    parser.add_argument("--embeds-f16", action="store_true")
    parser.add_argument("--mask-int32", action="store_true")
    args = parser.parse_args()
    os.makedirs(args.out_dir, exist_ok=True)
    reply_ids = list(args.reply.encode("utf-8")) + [args.stop]
    pad = lambda key: FILES[key][1] if args.full_size else 0
    write_model(args.out_dir, "embed", embedder(pad("embed"), args.embeds_f16), args.full_size)
    write_model(args.out_dir, "decoder",
                decoder(reply_ids, pad("decoder"), args.flat_logits, args.echo, args.recurrent_f32,
                        args.embeds_f16, args.mask_int32),
                args.full_size)
    if not args.no_vision:
        write_model(args.out_dir, "vision", vision(pad("vision")), args.full_size)
    with open(os.path.join(args.out_dir, TOKENIZER[0]), "wb") as f:
        f.write(tokenizer_json(TOKENIZER[1] if args.full_size else 0))


if __name__ == "__main__":
    main()
