"""Writes the small stand-ins for the image models that the image-stage tests run.

Run with Debian's python3 (python3-onnx): IR version 8, opset 17. Every model
works on three features, the mean of each colour plane, so a test can predict
its answers from the colours it paints.

  make_image_models.py vision OUT_PATH PAD_SIZE [plain|half|two_outputs|wide]
      pixel_values [1,3,256,256] -> image_embeds [1,3]: the three plane means.
      "half" takes and gives float16; "two_outputs" lists another output
      (row_means [1,3,256]) before image_embeds; "wide" gives [1,4], one value
      more than the prompt rows hold.
  make_image_models.py text OUT_PATH VOCAB_JSON [rows|flat] [PAD_SIZE]
      input_ids [N,77] -> text_embeds [N,3]: the sum of one table row per id;
      the table maps the words of VOCAB_JSON ({"word": [r, g, b]}, ids in file
      order after the four fixed ones of the tokenizer) to their colours and
      every other id to zero. With "flat" the output is [N] (the sums of the rows).
  make_image_models.py clip OUT_PATH VOCAB_JSON PAD_SIZE [no_embeds]
      input_ids [R,L], pixel_values [1,3,224,224], attention_mask [R,L] ->
      logits_per_image [1,R] = 10 * (plane means) . (text row of the ids kept by
      the mask), and image_embeds [1,3] = the plane means (left out with no_embeds).
  make_image_models.py tokenizer OUT_PATH VOCAB_JSON PAD_SIZE
      a word-level tokenizer.json: ids "!" 0, "<start>" 1, "<end>" 2, "<unk>" 3,
      then the words; lower-cased, split on white space, every text framed by
      <start> and <end>; padded with blanks to PAD_SIZE bytes.

PAD_SIZE makes a model file at least that large, so that the registry counts it
as complete: the model's doc string is extended with zero bytes, which the file
system stores sparsely.
"""
import json
import os
import sys

import numpy as np
import onnx
from onnx import TensorProto, helper, numpy_helper

IR_VERSION = 8
OPSET = 17
FIXED_TOKENS = ["!", "<start>", "<end>", "<unk>"]
CONTEXT = 77
LOGIT_SCALE = 10.0
DOC_STRING_FIELD = 6  # ModelProto.doc_string
LENGTH_DELIMITED = 2


def finish(graph):
    model = helper.make_model(graph, opset_imports=[helper.make_opsetid("", OPSET)])
    model.ir_version = IR_VERSION
    onnx.checker.check_model(model)
    return model


def varint(value):
    out = bytearray()
    while True:
        byte = value & 0x7F
        value >>= 7
        if value:
            out.append(byte | 0x80)
        else:
            out.append(byte)
            return bytes(out)


def save_padded(model, path, pad_size):
    data = model.SerializeToString()
    pad_size = int(pad_size)
    header = varint((DOC_STRING_FIELD << 3) | LENGTH_DELIMITED)
    # The length varint's own size depends on the length; a few rounds settle it.
    length = 0
    for _ in range(3):
        length = max(0, pad_size - len(data) - len(header) - len(varint(length)))
    prefix = data + header + varint(length)
    with open(path, "wb") as out:
        out.write(prefix)
    os.truncate(path, len(prefix) + length)


def read_vocab(vocab_path):
    with open(vocab_path, encoding="utf-8") as f:
        return json.load(f)


def word_table(vocab):
    rows = [[0.0, 0.0, 0.0] for _ in FIXED_TOKENS]
    rows += [list(map(float, colour)) for colour in vocab.values()]
    return np.array(rows, dtype=np.float32)


def plane_means(node_out):
    return helper.make_node("ReduceMean", ["pixel_values"], [node_out], axes=[2, 3], keepdims=0)


def vision(out_path, pad_size, variant="plain"):
    pixels = helper.make_tensor_value_info("pixel_values", TensorProto.FLOAT, [1, 3, 256, 256])
    embeds = helper.make_tensor_value_info("image_embeds", TensorProto.FLOAT, [1, 3])
    nodes = [plane_means("image_embeds")]
    outputs = [embeds]
    inits = []
    if variant == "half":
        # float16 pixels in and a float16 vector out, as fp16 exports declare.
        pixels.type.tensor_type.elem_type = TensorProto.FLOAT16
        embeds.type.tensor_type.elem_type = TensorProto.FLOAT16
        nodes = [helper.make_node("Cast", ["pixel_values"], ["pixels_f"], to=TensorProto.FLOAT),
                 helper.make_node("ReduceMean", ["pixels_f"], ["means_f"], axes=[2, 3], keepdims=0),
                 helper.make_node("Cast", ["means_f"], ["image_embeds"], to=TensorProto.FLOAT16)]
    elif variant == "two_outputs":
        # Another output listed first: the column means of every row, [1, 3, 256].
        nodes.append(helper.make_node("ReduceMean", ["pixel_values"], ["row_means"], axes=[2], keepdims=0))
        outputs = [helper.make_tensor_value_info("row_means", TensorProto.FLOAT, [1, 3, 256]), embeds]
    elif variant == "wide":
        # Four values per image where the prompt rows hold three.
        inits = [numpy_helper.from_array(np.zeros([1, 1], dtype=np.float32), name="extra")]
        nodes = [plane_means("means"), helper.make_node("Concat", ["means", "extra"], ["image_embeds"], axis=1)]
        embeds.type.tensor_type.shape.dim[1].dim_value = 4
    graph = helper.make_graph(nodes, "vision_tower", [pixels], outputs, initializer=inits)
    save_padded(finish(graph), out_path, pad_size)


def text(out_path, vocab_path, shape="rows", pad_size="0"):
    table = numpy_helper.from_array(word_table(read_vocab(vocab_path)), name="table")
    axes = numpy_helper.from_array(np.array([1, 2] if shape == "flat" else [1], dtype=np.int64), name="axes")
    out_shape = ["n"] if shape == "flat" else ["n", 3]
    graph = helper.make_graph(
        [helper.make_node("Gather", ["table", "input_ids"], ["per_token"], axis=0),
         helper.make_node("ReduceSum", ["per_token", "axes"], ["text_embeds"], keepdims=0)],
        "text_tower",
        [helper.make_tensor_value_info("input_ids", TensorProto.INT64, ["n", CONTEXT])],
        [helper.make_tensor_value_info("text_embeds", TensorProto.FLOAT, out_shape)],
        initializer=[table, axes],
    )
    save_padded(finish(graph), out_path, pad_size)


def clip(out_path, vocab_path, pad_size, variant="with_embeds"):
    table = numpy_helper.from_array(word_table(read_vocab(vocab_path)), name="table")
    axes = numpy_helper.from_array(np.array([1], dtype=np.int64), name="axes")
    scale = numpy_helper.from_array(np.array(LOGIT_SCALE, dtype=np.float32), name="scale")
    nodes = [
        # Masked-out positions hold the filler id, which lies outside the table.
        helper.make_node("Mul", ["input_ids", "attention_mask"], ["kept_ids"]),
        helper.make_node("Gather", ["table", "kept_ids"], ["per_token"], axis=0),
        helper.make_node("ReduceSum", ["per_token", "axes"], ["rows"], keepdims=0),
        plane_means("means"),
        helper.make_node("MatMul", ["means", "rows_t"], ["dots"]),
        helper.make_node("Transpose", ["rows"], ["rows_t"], perm=[1, 0]),
        helper.make_node("Mul", ["dots", "scale"], ["logits_per_image"]),
    ]
    outputs = [helper.make_tensor_value_info("logits_per_image", TensorProto.FLOAT, [1, "r"])]
    if variant != "no_embeds":
        nodes.append(helper.make_node("Identity", ["means"], ["image_embeds"]))
        outputs.append(helper.make_tensor_value_info("image_embeds", TensorProto.FLOAT, [1, 3]))
    # Topological order: the transpose before its use.
    nodes[4], nodes[5] = nodes[5], nodes[4]
    graph = helper.make_graph(
        nodes,
        "full_clip",
        [helper.make_tensor_value_info("input_ids", TensorProto.INT64, ["r", "l"]),
         helper.make_tensor_value_info("pixel_values", TensorProto.FLOAT, [1, 3, 224, 224]),
         helper.make_tensor_value_info("attention_mask", TensorProto.INT64, ["r", "l"])],
        outputs,
        initializer=[table, axes, scale],
    )
    save_padded(finish(graph), out_path, pad_size)


def tokenizer(out_path, vocab_path, pad_size):
    words = list(read_vocab(vocab_path).keys())
    vocab = {token: i for i, token in enumerate(FIXED_TOKENS + words)}
    special = [{"id": i, "content": t, "single_word": False, "lstrip": False, "rstrip": False,
                "normalized": False, "special": True} for i, t in enumerate(FIXED_TOKENS)]
    frame = {
        "type": "TemplateProcessing",
        "single": [{"SpecialToken": {"id": "<start>", "type_id": 0}},
                   {"Sequence": {"id": "A", "type_id": 0}},
                   {"SpecialToken": {"id": "<end>", "type_id": 0}}],
        "pair": [{"SpecialToken": {"id": "<start>", "type_id": 0}},
                 {"Sequence": {"id": "A", "type_id": 0}},
                 {"Sequence": {"id": "B", "type_id": 1}},
                 {"SpecialToken": {"id": "<end>", "type_id": 0}}],
        "special_tokens": {
            "<start>": {"id": "<start>", "ids": [1], "tokens": ["<start>"]},
            "<end>": {"id": "<end>", "ids": [2], "tokens": ["<end>"]},
        },
    }
    doc = {
        "version": "1.0", "truncation": None, "padding": None, "added_tokens": special,
        "normalizer": {"type": "Lowercase"},
        "pre_tokenizer": {"type": "WhitespaceSplit"},
        "post_processor": frame, "decoder": None,
        "model": {"type": "WordLevel", "vocab": vocab, "unk_token": "<unk>"},
    }
    text_out = json.dumps(doc)
    with open(out_path, "w", encoding="utf-8") as out:
        out.write(text_out + " " * max(0, int(pad_size) - len(text_out.encode("utf-8"))))


COMMANDS = {"vision": vision, "text": text, "clip": clip, "tokenizer": tokenizer}

if __name__ == "__main__":
    COMMANDS[sys.argv[1]](*sys.argv[2:])
