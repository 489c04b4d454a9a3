"""Writes stand-ins for the two text-embedding models into a models folder,
named and sized as the model registry expects, each with a word-level
tokenizer.json.

Run with Debian's python3 (python3-onnx): IR version 8, opset 17.

  make_text_models.py gemma OUT_DIR
      embeddinggemma-300m.int8.onnx, whose weights lie in
      model_quantized.onnx_data (extended, sparse, to the registry's size),
      and embeddinggemma-300m.tokenizer.json. Outputs token_embeddings
      [B, L, 300] and sentence_embedding [B, 300].
  make_text_models.py bge OUT_DIR [plain|pooled_first|pooled_only]
      bge-small-en-v1.5.int8.onnx and bge-small-en-v1.5.tokenizer.json;
      inputs include token_type_ids; one output last_hidden_state [B, L, 384].
      "pooled_first" lists pooler_output [B, 384] (the sum over the tokens)
      before it; "pooled_only" has that output alone.

Both models see a token with id k as the unit vector e_k. The sentence
embedding is the sum over the tokens whose attention mask is 1, so each
value counts how often its token occurs. The hidden state of token t is that
sum plus 10 * e_(id at t) plus 1000 * its token type, so that only the first
position is the sentence sum plus ten times the first token.
"""
import json
import os
import sys

import numpy as np
import onnx
from onnx import TensorProto, helper, numpy_helper

IR_VERSION = 8
OPSET = 17

# The prefixes' words, a few content words and one 19-letter word, then a
# token and the two special tokens whose ids lie past the first 256 values.
WORDS = ["title:", "none", "|", "text:", "task:", "classification", "query:", "search", "result",
         "Represent", "this", "sentence", "for", "searching", "relevant", "passages:",
         "alpha", "beta", "gamma", "delta", "abcdefghijklmnopqrs"]
VOCAB = {"[PAD]": 0, "[UNK]": 1}
VOCAB.update({word: 2 + i for i, word in enumerate(WORDS)})
VOCAB.update({"beyond": 280, "[CLS]": 290, "[SEP]": 291})

GEMMA_WIDTH = 300
BGE_HIDDEN = 384


def tokenizer_json(path, min_size):
    tokenizer = {
        "version": "1.0",
        "truncation": None,
        "padding": None,
        "added_tokens": [],
        "normalizer": None,
        "pre_tokenizer": {"type": "WhitespaceSplit"},
        "post_processor": {"type": "BertProcessing", "sep": ["[SEP]", 291], "cls": ["[CLS]", 290]},
        "decoder": None,
        "model": {"type": "WordLevel", "vocab": VOCAB, "unk_token": "[UNK]"},
    }
    text = json.dumps(tokenizer)
    # Trailing white space lets the file reach the registry's minimum size.
    text += " " * max(0, min_size - len(text))
    with open(path, "w", encoding="utf-8") as f:
        f.write(text)


def finish(graph, path, min_size, data_name=None, data_size=0):
    model = helper.make_model(graph, opset_imports=[helper.make_opsetid("", OPSET)])
    model.ir_version = IR_VERSION
    onnx.checker.check_model(model)
    if data_name:
        # The weights go into the data file beside the model, which ONNX
        # Runtime must find by itself; the model file keeps only references.
        onnx.save_model(model, path, save_as_external_data=True, all_tensors_to_one_file=True,
                        location=data_name, size_threshold=1024)
        model = onnx.load(path, load_external_data=False)
    size = len(model.SerializeToString())
    if size < min_size:
        model.doc_string = "p" * (min_size - size + 16)
    onnx.save_model(model, path)
    if data_name:
        # Extended with zeros (sparse) to the registry's size; the weights
        # keep their offsets at the start.
        os.truncate(os.path.join(os.path.dirname(path), data_name), data_size)


def one_hot_nodes(width):
    """Nodes computing tok = e_ids * mask [B, L, width] and sent = sum over L."""
    table = numpy_helper.from_array(np.eye(max(VOCAB.values()) + 1, width, dtype=np.float32), "table")
    axis2 = numpy_helper.from_array(np.array([2], dtype=np.int64), "axis2")
    axis1 = numpy_helper.from_array(np.array([1], dtype=np.int64), "axis1")
    nodes = [
        helper.make_node("Gather", ["table", "input_ids"], ["one_hot"], axis=0),
        helper.make_node("Cast", ["attention_mask"], ["mask_f"], to=TensorProto.FLOAT),
        helper.make_node("Unsqueeze", ["mask_f", "axis2"], ["mask_3d"]),
        helper.make_node("Mul", ["one_hot", "mask_3d"], ["token_embeddings"]),
    ]
    return nodes, [table, axis2, axis1]


def id_input(name):
    return helper.make_tensor_value_info(name, TensorProto.INT64, ["batch", "tokens"])


def gemma(out_dir):
    nodes, inits = one_hot_nodes(GEMMA_WIDTH)
    nodes.append(helper.make_node("ReduceSum", ["token_embeddings", "axis1"], ["sentence_embedding"],
                                  keepdims=0))
    graph = helper.make_graph(
        nodes, "gemma_stand_in", [id_input("input_ids"), id_input("attention_mask")],
        [helper.make_tensor_value_info("token_embeddings", TensorProto.FLOAT,
                                       ["batch", "tokens", GEMMA_WIDTH]),
         helper.make_tensor_value_info("sentence_embedding", TensorProto.FLOAT, ["batch", GEMMA_WIDTH])],
        initializer=inits)
    finish(graph, os.path.join(out_dir, "embeddinggemma-300m.int8.onnx"), 400_000,
           "model_quantized.onnx_data", 250_000_000)
    tokenizer_json(os.path.join(out_dir, "embeddinggemma-300m.tokenizer.json"), 10_000_000)


def bge(out_dir, variant="plain"):
    nodes, inits = one_hot_nodes(BGE_HIDDEN)
    inits += [numpy_helper.from_array(np.array(10.0, dtype=np.float32), "ten"),
              numpy_helper.from_array(np.array(1000.0, dtype=np.float32), "thousand")]
    nodes += [
        helper.make_node("ReduceSum", ["token_embeddings", "axis1"], ["sum"], keepdims=1),
        helper.make_node("Mul", ["one_hot", "ten"], ["own"]),
        helper.make_node("Cast", ["token_type_ids"], ["types_f"], to=TensorProto.FLOAT),
        helper.make_node("Unsqueeze", ["types_f", "axis2"], ["types_3d"]),
        helper.make_node("Mul", ["types_3d", "thousand"], ["types_big"]),
        helper.make_node("Add", ["sum", "own"], ["partial"]),
        helper.make_node("Add", ["partial", "types_big"], ["last_hidden_state"]),
    ]
    outputs = [helper.make_tensor_value_info("last_hidden_state", TensorProto.FLOAT,
                                             ["batch", "tokens", BGE_HIDDEN])]
    if variant == "pooled_first":
        # A pooled output listed before the hidden states, as some exports do.
        nodes.append(helper.make_node("ReduceSum", ["last_hidden_state", "axis1"], ["pooler_output"],
                                      keepdims=0))
        outputs.insert(0, helper.make_tensor_value_info("pooler_output", TensorProto.FLOAT,
                                                        ["batch", BGE_HIDDEN]))
    elif variant == "pooled_only":
        # Only the pooled rows: no hidden states to take the first token from.
        nodes.append(helper.make_node("ReduceSum", ["last_hidden_state", "axis1"], ["pooler_output"],
                                      keepdims=0))
        outputs = [helper.make_tensor_value_info("pooler_output", TensorProto.FLOAT, ["batch", BGE_HIDDEN])]
    graph = helper.make_graph(
        nodes, "bge_stand_in",
        [id_input("input_ids"), id_input("attention_mask"), id_input("token_type_ids")],
        outputs, initializer=inits)
    finish(graph, os.path.join(out_dir, "bge-small-en-v1.5.int8.onnx"), 10_000_000)
    tokenizer_json(os.path.join(out_dir, "bge-small-en-v1.5.tokenizer.json"), 100_000)


COMMANDS = {"gemma": gemma, "bge": bge}

if __name__ == "__main__":
    COMMANDS[sys.argv[1]](*sys.argv[2:])
